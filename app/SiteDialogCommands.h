#pragma once

#include <functional>

class QDialog;
class QWidget;
class TSModel;

// The main window's commands that run the site configuration, the editor's details, the map's
// editor record and the release notes. Each runs its dialog modally on its own stack, through
// the window's modal runner (which raises the modal-dialog flag meanwhile), and hands a change
// of the map to the window's map-modified step.
class SiteDialogCommands
{
public:
    // Runs a dialog modally for the window; returns what exec returned.
    using ModalRunner = std::function<int(QDialog &)>;
    using MapModifiedStep = std::function<void()>;

    SiteDialogCommands(QWidget *window, TSModel *document, ModalRunner runModal,
                       MapModifiedStep mapModified);

    // Edits copies of the document's site configuration and world scale; a copy that changed
    // goes back into the document and runs the map-modified step. Cancel changes nothing.
    void editSiteConfiguration();
    // Asks for the editor's name, e-mail address and phone number and writes them to the
    // settings on Register. The open map is not changed: saving stamps them into it.
    void editEditorDetails();
    // Shows who last edited the open map.
    void showMapInfo();
    void showReleaseNotes();

private:
    QWidget *m_window;
    TSModel *m_document;
    ModalRunner m_runModal;
    MapModifiedStep m_mapModified;
};
