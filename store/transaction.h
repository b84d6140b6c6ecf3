/*
 * The Database is held by reference, so a Transaction must not outlive it; copying is deleted so
 * that only one object rolls back.
 */
#pragma once

class Database;

// RAII transaction: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};
