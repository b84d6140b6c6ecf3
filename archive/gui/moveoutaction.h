#pragma once

class QWidget;
class Session;

// The toolbar's "移出数据": asks first (default No), naming the number of
// records and where the backup goes; then moves every record into the archive
// and says how many moved. An error is shown and leaves the data in one place.
void moveOutAction(QWidget* parent, Session& session);
