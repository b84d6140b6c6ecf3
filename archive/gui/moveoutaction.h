#pragma once

class JobRunner;
class QWidget;
class Session;

// The toolbar's "移出数据": asks first (default No), naming the number of
// records and where the backup goes; then backs the file up and moves every
// record into the archive in the background, and says how many moved. An
// error is shown, and "停止" as well as an error leave the data in one place.
void moveOutAction(QWidget* parent, Session& session, JobRunner& runner);
