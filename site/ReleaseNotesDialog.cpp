#include "ReleaseNotesDialog.h"
#include "ui_ReleaseNotesDialog.h"

#include <QLayout>

ReleaseNotesDialog::ReleaseNotesDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ReleaseNotesDialog)
{
    ui->setupUi(this);
    ui->textEdit->setHtml(notes(versionNumber()));
    // The size is settled before the dialog is shown, as it is shown at the very start: later
    // changes of its limits would go to the window system each time, which not every platform
    // supports (the offscreen one warns into the log).
    ensurePolished();
    layout()->activate();
}

ReleaseNotesDialog::~ReleaseNotesDialog()
{
    delete ui;
}

QString ReleaseNotesDialog::versionNumber()
{
    return QStringLiteral(VARNEXZ_VERSION).section(QLatin1Char('-'), 0, 0);
}

QString ReleaseNotesDialog::notes(const QString &versionNumber)
{
    // One document, translated as a whole: a section per version, newest first, each a bold
    // heading and one paragraph with a change per line.
    return tr("<html><body>"
              "<p><b>%1 Release Notes for <i>VarnexZ</i>:</b></p>"
              "<p>"
              "- A map holds one site: its nodes, gateways, groups, floor plan, path points, "
              "world scale and site configuration, in one plain XML file (.mapz).<br/>"
              "- Every change is written to an Auto-Save file at once; after a crash or a power "
              "cut the next start brings the unsaved work back.<br/>"
              "- A start that stopped while loading a map is noticed: the next start opens a new "
              "map and keeps the unsaved map's Auto-Save file aside.<br/>"
              "- Maps reopen where they were left, with their zoom, scroll position and target; "
              "the Open Recent menu lists the last 15 maps.<br/>"
              "- Nodes and gateways are arranged on the floor plan with the Select and Adjust "
              "Node Spacing tools; moves, alignment, stacking order, background scale and "
              "background transparency can be undone.<br/>"
              "- The World Size tool measures the world scale from a line drawn over a known "
              "length on the floor plan.<br/>"
              "- Nodes, gateways and groups are listed in tables beside the map; numbers inside "
              "names sort in numeric order, and a selection follows between map and tables.<br/>"
              "- Nodes and gateways are added by typing or by scanning their labels with a "
              "camera: QR codes and EAN-13 barcodes for nodes, Code 128 barcodes for "
              "gateways.<br/>"
              "- Node and gateway lists are imported from CSV files and exported as CSV; the map "
              "image is saved as PNG.<br/>"
              "- The Site Configuration dialog edits what the site controller needs (facility, "
              "date and time, reporting metrics, networks, mail server, remote support) together "
              "with the world scale, and lists every field that needs fixing at once. Numbers "
              "are shown and read in the user's own number format.<br/>"
              "- Every saved map records who last edited it; Map Info shows it.<br/>"
              "- Newer versions are looked for on request, or once when the automatic check is "
              "switched on in the preferences."
              "</p>"
              "</body></html>")
        .arg(versionNumber);
}
