#pragma once

#include "model/SiteConfiguration.h"
#include "model/WorldScale.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <unordered_map>

class QLineEdit;
class StoredTextField;

namespace Ui {
class MapInfoDialog;
}

// The "Site Configuration" dialog: edits copies of the map's site configuration and world scale
// that the caller loads into it, and writes the form back into copies after OK. Whether the user
// changed anything is told by comparing with reference copies saved from the form right after
// loading, so that what loading itself normalised (a "/24" address, an unknown time zone) never
// counts as a change.
//
// OK checks every field and lists all failed rules in one box; the dialog stays open with the
// input as typed until it passes.
//
// Numbers are shown and read in the user's locale without group separators, the same locale
// both ways, so that what the dialog shows reads back as the same number under any locale.
//
// The texts come from the map file, of any length: a field shows at most the beginning of one
// (StoredTextField), and stands for the whole text until the user changes it, so that neither
// an untouched OK nor a change elsewhere in the form cuts a text. A changed field stands for
// what it holds: that is what the rules check and what is written.
class MapInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MapInfoDialog(QWidget *parent = nullptr);
    ~MapInfoDialog() override;

    void loadSiteConfiguration(const SiteConfiguration &configuration);
    void loadWorldScale(const WorldScale &worldScale);
    // Write every field into the record; true when the result differs from the reference.
    bool saveSiteConfiguration(SiteConfiguration &configuration);
    bool saveWorldScale(WorldScale &worldScale);

    // Shows or hides the rows that standalone console mode does not use.
    void setConsoleMode(bool on);

    // The lines of the failed rules, in rule order, each ending in a line break; empty when the
    // input passes.
    QStringList validationErrors() const;

public Q_SLOTS:
    void accept() override;

    void on_lightingNetwork_radio1_toggled(bool checked);
    void on_lightingNetwork_radio2_toggled(bool checked);
    void on_lightingNetwork_radio3_toggled(bool checked);
    void on_lightingNetworkConsoleMode_checkBox_toggled(bool checked);

private:
    // A number field as loaded: its text and the value it stood for. A field whose text is
    // still the loaded one keeps that exact value, which the six digits shown may round.
    struct LoadedNumber
    {
        QString text;
        double value = 0.0;
    };

    // The stored-text field of a line edit that shows a text of the record.
    StoredTextField &textField(const QLineEdit *lineEdit) const;
    // The text a line edit stands for: the whole stored text while it shows its beginning; a
    // number field's text.
    QString textOf(const QLineEdit *lineEdit) const;
    void applyLightingPreset(const QString &netmask, const QString &rangeStart,
                             const QString &rangeEnd);
    void setLightingFieldsReadOnly(bool readOnly);
    static QString numberText(double value);
    static double numberValue(const QString &text, const LoadedNumber &loaded);

    Ui::MapInfoDialog *ui;
    SiteConfiguration m_referenceConfiguration;
    WorldScale m_referenceWorldScale;
    LoadedNumber m_energyCost;
    LoadedNumber m_worldScale[4]; // pixels per metre X, Y, offset X, Y
    std::unordered_map<const QLineEdit *, std::unique_ptr<StoredTextField>> m_textFields;
};
