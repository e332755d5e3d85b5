/*
 * Runs the window's site and editor dialogs, each on the stack and through the modal runner. Site
 * configuration and world scale are edited as copies fetched from the document and written back
 * only when the dialog reports a change. The editor's details are kept in the settings rather than
 * in the document. The map's own editor record is only shown.
 */
#include "SiteDialogCommands.h"

#include "model/LogRecord.h"
#include "model/MapConstants.h"
#include "model/MapEditor.h"
#include "model/SiteConfiguration.h"
#include "model/TSModel.h"
#include "model/WorldScale.h"
#include "site/MapEditorDialog.h"
#include "site/MapInfoDialog.h"
#include "site/RegistrationDialog.h"
#include "site/ReleaseNotesDialog.h"

#include <QSettings>

#include <utility>

namespace {
// These keys hold the details that editEditorDetails reads back as defaults the next time it runs.
const QString editorNameKey = QStringLiteral("editor_name");
const QString editorEmailKey = QStringLiteral("editor_email");
const QString editorPhoneKey = QStringLiteral("editor_phone");
} // namespace

SiteDialogCommands::SiteDialogCommands(QWidget *window, TSModel *document, ModalRunner runModal,
                                       MapModifiedStep mapModified)
    : m_window(window)
    , m_document(document)
    , m_runModal(std::move(runModal))
    , m_mapModified(std::move(mapModified))
{
}

void SiteDialogCommands::editSiteConfiguration()
{
    MapInfoDialog dialog(m_window);
    SiteConfiguration configuration;
    m_document->getSiteConfiguration(configuration);
    dialog.loadSiteConfiguration(configuration);
    WorldScale worldScale;
    m_document->getWorldScale(worldScale);
    dialog.loadWorldScale(worldScale);
    // A rejected dialog leaves both copies unused, so the document is untouched.
    if (m_runModal(dialog) != QDialog::Accepted)
        return;

    // The two parts are checked independently: when both changed, the map-modified step runs
    // twice, once for each.
    if (dialog.saveSiteConfiguration(configuration)) {
        LOG(100) << "Site config changed.";
        m_document->setSiteConfiguration(configuration);
        m_mapModified();
    } else {
        LOG(100) << "Site config did not change.";
    }
    if (dialog.saveWorldScale(worldScale)) {
        LOG(100) << "World Scale changed.";
        m_document->setWorldScale(worldScale);
        m_mapModified();
    } else {
        LOG(100) << "World Scale did not change.";
    }
}

void SiteDialogCommands::editEditorDetails()
{
    // Unlike the other dialogs, this one has no parent window.
    RegistrationDialog dialog(nullptr);
    QSettings settings;
    MapEditor editor;
    editor.Name = settings.value(editorNameKey, MapConstants::unknownText).toString();
    editor.Email = settings.value(editorEmailKey, MapConstants::unknownText).toString();
    editor.Phone = settings.value(editorPhoneKey, MapConstants::unknownText).toString();
    // Nobody recorded yet: empty fields rather than "Unknown" three times.
    if (editor.Name != MapConstants::unknownText)
        dialog.setEditor(editor);
    // On Register all three values are written, whether or not they were changed.
    if (m_runModal(dialog) != QDialog::Accepted)
        return;
    dialog.getEditor(editor);
    settings.setValue(editorNameKey, editor.Name);
    settings.setValue(editorEmailKey, editor.Email);
    settings.setValue(editorPhoneKey, editor.Phone);
}

void SiteDialogCommands::showMapInfo()
{
    MapEditorDialog dialog(m_window);
    MapEditor editor;
    m_document->getMapEditor(editor);
    // A name equal to the unknown text means no editor was recorded, and the dialog keeps its
    // empty fields.
    if (editor.Name != MapConstants::unknownText)
        dialog.setEditor(editor);
    // The result is ignored, because the dialog only shows the record.
    m_runModal(dialog);
}

void SiteDialogCommands::showReleaseNotes()
{
    ReleaseNotesDialog dialog(nullptr);
    m_runModal(dialog);
}
