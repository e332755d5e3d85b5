#pragma once

#include "TSModel.h"

#include <QByteArray>
#include <QString>

// The node and gateway lists as text files: the sectioned export of the tables and the short
// export for a database. Cells are the texts the tables show, rows come in the document's order.
// Both are UTF-8 with a line feed after every line.
//
// The database export has the header "EUID,InstallCode,Description", and each node line holds
// exactly those three cells, so that every node line fits the header; the node's name is not
// part of it. Gateway lines follow the nodes with the serial number, the name and the
// description, each followed by a comma. Every cell is the table's text, so the generic install
// code reads "0 (Generic Install Code)".
class ListExport
{
public:
    // A cell as the exports write it: every double quote doubled, the whole enclosed in double
    // quotes when it holds a comma, and every line feed written as "<cr>".
    static QString cellText(const QString &text);

    // The text export (exportModel).
    static QByteArray tableText(const TSModel &document);
    // The export for a database (exportCsv).
    static QByteArray databaseText(const TSModel &document);

    // Writes the bytes to the file through a new file beside it that replaces the old one only
    // once it is complete: a failed write leaves the old file as it was and no partial file.
    // SaveSuccess, or SaveCannotOpen when the file cannot be written; the reason, when asked
    // for, then says why and is emptied on success.
    static TSModel::TSSaveStatus writeFile(const QString &path, const QByteArray &bytes,
                                           QString *reason = nullptr);

    ListExport() = delete;
};
