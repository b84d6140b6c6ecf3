#pragma once
#include "session/progresspanel.h"
#include "session/session.h"

// Puts a panel on a session for one command, and takes it off again.
class PanelScope {
public:
    PanelScope(Session& s, ProgressPanel& p) : m_session(s) { s.setProgressPanel(&p); }
    ~PanelScope() { m_session.setProgressPanel(nullptr); }

private:
    Session& m_session;
};
