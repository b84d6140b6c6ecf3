#pragma once
#include "session/progresspanel.h"
#include "session/runsettings.h"
#include "store/database.h"
#include "store/dataset.h"
#include <QObject>
#include <memory>

// What the windows and the corrections act on: the employee chosen in the
// main window, the day of the last click in the punch grid with its
// department and name (after a run, the last day it analysed), and the day
// the grid highlights and the make-up window opens on.
struct Selection {
    QString employeeNo;
    QString dept, name, day;
    QString highlightDay;
};

// What the main window owns and every other part shares: the connection, the
// command query, the punch and employee lists, the shift data sets shown by
// the settings window, the selection and the program-wide sort flag.
// GUI-free: the windows and the command line drive the same object.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(const QString& databasePath = QStringLiteral("kq.mdb"), QObject* parent = nullptr);
    ~Session() override;

    // Opens the connection on first use (creating a new database file).
    Database& db();
    bool isConnected() const { return bool(m_db); }
    // Closes the connection, for work that must hold the file alone (a
    // rekey); the lists are closed, and db() opens it again.
    void releaseDatabase();
    QString databasePath() const { return m_path; }

    // The command query: a statement without result rows.
    void execCommand(const QString& sql, const Params& params = {});

    DataSet& punchList() { return *m_punchList; }       // the punch grid's rows
    DataSet& employeeList() { return *m_employeeList; } // the employee list
    DataSet& slotSet() { return *m_slotSet; }           // the settings window's slots
    DataSet& switchSet() { return *m_switchSet; }       // the settings window's shift switches

    Selection& selection() { return m_selection; }
    const Selection& selection() const { return m_selection; }
    // Set by the analysis engine while a run is under way.
    bool isAnalysing() const { return m_analysing; }
    void setAnalysing(bool on);
    // Long work of a window under way (an import, a move-out): what a
    // data-changing command is refused with meanwhile; empty when none.
    bool isBusy() const { return m_analysing || !m_busy.isEmpty(); }
    void setBusy(const QString& refusal);
    int sortToggle() const { return m_sortToggle; }
    QString highlightDay() const { return m_selection.highlightDay; }
    void setHighlightDay(const QString& day) { m_selection.highlightDay = day; }

    ProgressPanel& progress() { return *m_progress; }
    void setProgressPanel(ProgressPanel* panel) { m_progress = panel ? panel : &m_nullPanel; }

    // The main window's first showing: employee list, punch list, settings.
    void openOnShow();
    void openLists();
    void closeLists();
    // The thresholds as a run would read them; a settings table without its
    // columns fails here, on showing, as well as when a run starts.
    RunSettings loadSettings();
    // "刷新": reopen the punch list on its parameter, by time.
    void refreshPunchList();
    // Title-click sort of any grid: negate the flag, then sort by the field.
    void titleSort(DataSet& ds, const QString& field);

    // Refuses a data-changing command while an analysis run is under way.
    void requireIdle() const;

    // How the last command ended, for the main window's status bar.
    void reportOutcome(const QString& text) { emit outcomeReported(text); }

signals:
    // A run started or ended; the windows showing the shift data sets reload them at its end.
    void analysingChanged(bool running);
    void busyChanged(bool busy);
    void outcomeReported(const QString& text);

private:
    void onEmployeeScroll();

    QString m_path;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataSet> m_punchList, m_employeeList, m_slotSet, m_switchSet;
    Selection m_selection;
    bool m_analysing = false;
    QString m_busy;
    int m_sortToggle = 1;
    ProgressPanel m_nullPanel;
    ProgressPanel* m_progress = &m_nullPanel;
};
