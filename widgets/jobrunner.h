#pragma once
#include "session/backgroundjob.h"
#include <QString>
#include <functional>

// Where a window's long work runs: in the background, shown in the main
// window's status bar with a progress line and a "停止" button, its panel
// lines in the progress panel; data-changing commands are refused meanwhile.
class JobRunner {
public:
    // error is empty when the work ended well; stopped when it ended on "停止".
    using Done = std::function<void(const QString& error, bool stopped)>;

    virtual ~JobRunner() = default;
    // busy: what a command is refused with meanwhile ("正在导入数据……").
    virtual void startJob(const QString& busy, BackgroundJob::Work work, Done done) = 0;
    virtual bool jobRunning() const = 0;
};
