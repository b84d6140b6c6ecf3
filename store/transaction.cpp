/*
 * m_done is set only after commit returns, so a commit that throws still leaves the destructor to
 * roll back, and any error from that rollback is swallowed.
 */
#include "store/transaction.h"
#include "store/database.h"

Transaction::Transaction(Database& db) : m_db(db) { m_db.beginTransaction(); }

Transaction::~Transaction()
{
    if (m_done) return;
    try {
        m_db.rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}
