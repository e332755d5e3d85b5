#pragma once

#include <QMainWindow>
#include <QString>

// The program's one top-level window.
//
// Stand-in: this holds only what start-up and the application object call (show, the start-up
// map choice, the modal-dialog flag, the save question, reset and load). Every member below is a
// stand-in until the real window, with its map view, data view, menus and map file handling,
// arrives; it shows an empty window and loads no map.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Stand-in: sets the process-wide window pointer and nothing else.
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The one main window of the process, set by its constructor; null before it exists.
    static MainWindow *getInstance();

    // The ready flag: false until the start-up map choice has run. File-open events from the
    // desktop are acted on only once it is set.
    static bool isReady();
    static void setReady(bool ready);

    // Stand-in: the modal-dialog flag, set while a modal box or dialog of the window runs.
    bool isModalDialogActive() const { return m_modalDialogActive; }
    void setModalDialogActive(bool active) { m_modalDialogActive = active; }

    // Stand-in: the start-up map choice; only sets the ready flag.
    void checkForMapToLoad();

    // Stand-in: the save question. With no map to modify there is nothing to save, so the caller
    // may always go on. Virtual only so that tests can watch the calls the application object
    // makes; the real window decides whether it stays so.
    virtual bool maybeSave(bool merging, bool importing, bool resetOnDiscard);

    // Stand-in: the map loader. Loading maps comes with the real window; this only logs the path.
    virtual void loadMap(const QString &path, bool merge);

public Q_SLOTS:
    // Stand-in: shows the window; the first-start notices come with the real window.
    void show();

    // Stand-in: empties the window for a new map; there is nothing to empty yet.
    virtual void resetWindow();

private:
    bool m_modalDialogActive = false; // stand-in
};
