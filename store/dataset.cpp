/*
 * Holds the rows of one query in memory as a cursor, with a current row, a Browse, Edit, Insert or
 * Closed state, and pending edits kept per column. When the query is a plain "select * from T",
 * setSql rewrites it to fetch each row's _rowid_ as well, and post writes the pending values back
 * by that id. Moving, sorting and refreshing call post first, so edits are written before the
 * current row changes. Views follow through signals; while controls are disabled (a nesting
 * counter), resets and row insertions or removals are only marked, and enableControls emits a
 * single reset once the count returns to zero.
 */
#include "store/dataset.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include <QCollator>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace {

// The alias of the rowid column that setSql puts first; load skips it through the offset, so it
// never shows as a field.
const QString RowIdColumn = QStringLiteral("__rowid__");

// "select * from T [rest]" names the base table that edits are written to.
QString baseTable(const QString& sql, QString& rest)
{
    // Matches only "select * from" followed by a single identifier and, optionally, whitespace and
    // anything after it, in any case and across lines. For example "select * from staff order by
    // id" gives the table "staff" with rest " order by id"; a column list gives no table, and the
    // dataset is then read-only.
    static const QRegularExpression re(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s.*)?$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch()) return QString();
    rest = m.captured(2);
    return m.captured(1);
}

QString quoted(const QString& name) { return u'"' + name + u'"'; }

} // namespace

DataSet::DataSet(Database* db, const QString& sql, QObject* parent) : QObject(parent), m_db(db)
{
    setSql(sql);
}

void DataSet::setSql(const QString& sql)
{
    m_sql = sql;
    QString rest;
    m_table = baseTable(sql, rest);
    // For example, "select * from staff where dept=:d" becomes "SELECT _rowid_ AS __rowid__, *
    // FROM staff where dept=:d", because rest keeps its leading space.
    m_execSql = m_table.isEmpty()
                    ? sql
                    : QStringLiteral("SELECT _rowid_ AS %1, * FROM %2%3").arg(RowIdColumn, m_table, rest);
}

void DataSet::setParam(const QString& name, const Value& v)
{
    // Names are stored with a leading colon, so "d" and ":d" name the same parameter; a known name
    // is overwritten in place, and a new one is appended.
    const QString key = name.startsWith(u':') ? name : u':' + name;
    for (auto& p : m_params)
        if (p.first == key) { p.second = v; return; }
    m_params.append({key, v});
}

Value DataSet::param(const QString& name) const
{
    const QString key = name.startsWith(u':') ? name : u':' + name;
    for (const auto& p : m_params)
        if (p.first == key) return p.second;
    return Value();
}

void DataSet::requireOpen(const char* what) const
{
    if (m_state == State::Closed)
        throw DatabaseError(QStringLiteral("无法对已关闭的数据集执行操作 (%1)").arg(QLatin1String(what)));
}

void DataSet::requireUpdatable() const
{
    if (m_table.isEmpty()) throw DatabaseError(QStringLiteral("数据集只读: %1").arg(m_sql));
}

int DataSet::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0) throw DatabaseError(QStringLiteral("字段 '%1' 不存在").arg(name));
    return i;
}

DataSet::Row DataSet::readRow(Statement& st, int offset) const
{
    Row r;
    // A nonzero offset means column 0 holds the rowid; the field values then start one column
    // later.
    if (offset) r.rowid = st.value(0).toInt();
    r.values.reserve(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Value v = st.value(int(i) + offset);
        // Text in a date field becomes a DateTime only when it parses as ISO; any other text is
        // kept as it was read.
        if (m_fields[i].isDateTime && v.type() == Value::Type::Text)
            if (auto d = DateTime::fromIso(v.toStorageText())) v = *d;
        r.values.push_back(std::move(v));
    }
    return r;
}

void DataSet::load()
{
    Statement st(*m_db, m_execSql);
    // Bind only the parameters this text names; others may be left from before.
    Params used;
    // A parameter is bound when its name occurs anywhere in the executed text.
    for (const auto& p : m_params)
        if (m_execSql.contains(p.first)) used.append(p);
    st.bind(used);
    const int offset = m_table.isEmpty() ? 0 : 1;
    m_fields.clear();
    // Fields are classed by declared type as written: one containing "DATE" is a date field, and
    // one containing "INT" is an integer field.
    for (int i = offset; i < st.columnCount(); ++i) {
        const ResultColumn c = st.column(i);
        m_fields.push_back({c.name, c.declType.contains(QLatin1String("DATE")), c.declType.contains(QLatin1String("INT"))});
    }
    std::vector<Row> rows;
    while (st.step()) rows.push_back(readRow(st, offset));
    // Rows are collected separately and moved in at the end, so m_rows is replaced only after the
    // whole result has been stepped through.
    m_rows = std::move(rows);
}

// Opening starts with no sort and no pending edits, with the first row current, or -1 and eof when
// the result is empty.
void DataSet::open()
{
    if (isOpen()) return;
    load();
    m_state = State::Browse;
    m_sortText.clear();
    m_sortKeys.clear();
    m_pending.clear();
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    emitReset();
    emit opened();
    if (m_current >= 0) {
        emit currentChanged(m_current);
        emit afterScroll();
    }
}

void DataSet::close()
{
    if (!isOpen()) return;
    m_state = State::Closed;
    m_rows.clear();
    m_pending.clear();
    m_current = -1;
    m_eof = true;
    emitReset();
    emit closed();
}

// The current row is followed by its rowid across the reload and the re-sort; if it is gone, the
// old index is clamped instead. For example, index 7 with 5 rows left becomes 4. The rowid search
// runs only for a table-backed query.
void DataSet::refresh()
{
    requireOpen("refresh");
    post();
    const qint64 rowid = m_current >= 0 ? m_rows[m_current].rowid : -1;
    const int oldIndex = m_current;
    load();
    applySort();
    int found = -1;
    if (!m_table.isEmpty())
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].rowid == rowid) { found = int(i); break; }
    if (found < 0 && !m_rows.empty()) found = std::clamp(oldIndex, 0, int(m_rows.size()) - 1);
    m_current = found;
    m_eof = m_rows.empty();
    emitReset();
    if (m_current >= 0) emit currentChanged(m_current);
}

// Emits currentChanged, and afterScroll when scroll is set, only when the row actually changes.
void DataSet::setCurrent(int row, bool scroll)
{
    const bool moved = row != m_current;
    m_current = row;
    if (moved) {
        emit currentChanged(row);
        if (scroll) emit afterScroll();
    }
}

void DataSet::first()
{
    requireOpen("first");
    post();
    m_eof = m_rows.empty();
    if (!m_rows.empty()) setCurrent(0, true);
}

// On the last row the cursor stays where it is and eof is set.
void DataSet::next()
{
    requireOpen("next");
    post();
    if (m_current + 1 < int(m_rows.size())) setCurrent(m_current + 1, true);
    else m_eof = true;
}

void DataSet::prior()
{
    requireOpen("prior");
    post();
    m_eof = m_rows.empty();
    if (m_current > 0) setCurrent(m_current - 1, true);
}

void DataSet::last()
{
    requireOpen("last");
    post();
    m_eof = m_rows.empty();
    if (!m_rows.empty()) setCurrent(int(m_rows.size()) - 1, true);
}

// Out-of-range indices and the current row are ignored. The move guard runs before post, so it
// sees the unposted edits; unlike first, next, prior and last, a move clears eof.
void DataSet::moveTo(int row)
{
    requireOpen("move");
    if (row < 0 || row >= int(m_rows.size()) || row == m_current) return;
    if (m_moveGuard) m_moveGuard();
    post();
    m_eof = false;
    setCurrent(row, true);
}

int DataSet::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto& f : m_fields) out << f.name;
    return out;
}

Value DataSet::value(const QString& name) const
{
    requireOpen("read");
    const int col = requireField(name);
    if (m_current < 0) return Value();
    return valueAt(m_current, col);
}

// For the current row, a pending value overrides the stored one; other rows always read what was
// loaded.
Value DataSet::valueAt(int row, int col) const
{
    if (row == m_current && hasPendingChanges()) {
        auto it = m_pending.find(col);
        if (it != m_pending.end()) return it->second;
    }
    return m_rows[row].values[col];
}

// Returns at once while changes are pending, so an edit or insert already under way keeps its
// state.
void DataSet::edit()
{
    requireOpen("edit");
    requireUpdatable();
    if (hasPendingChanges()) return;
    if (m_current < 0) throw DatabaseError(QStringLiteral("无法在空数据集上执行此操作"));
    m_state = State::Edit;
}

// Posts any pending edit, then adds a row of default Values at the end; it is written only by
// post, and cancel removes it.
void DataSet::append()
{
    requireOpen("append");
    requireUpdatable();
    post();
    Row r;
    r.values.resize(m_fields.size());
    m_rows.push_back(std::move(r));
    m_state = State::Insert;
    m_eof = false;
    const int row = int(m_rows.size()) - 1;
    if (!m_disabled) emit rowInserted(row);
    else m_dirtyWhileDisabled = true;
    setCurrent(row, true);
}

// A blank text in a date or integer field becomes a null Value, so "  " clears the field. Date
// text is tried as ISO first, then through DateTexts::parseDateTime.
Value DataSet::normalise(int col, const Value& v) const
{
    if (m_fields[col].isDateTime && v.type() == Value::Type::Text) {
        const QString t = v.toStorageText();
        if (t.trimmed().isEmpty()) return Value();
        if (auto d = DateTime::fromIso(t)) return *d;
        return DateTexts::parseDateTime(t);
    }
    if (m_fields[col].isInteger && v.type() == Value::Type::Text) {
        const QString t = v.toStorageText().trimmed();
        if (t.isEmpty()) return Value();
        return Value(v.toInt());
    }
    return v;
}

void DataSet::setValue(const QString& name, const Value& v)
{
    requireOpen("set");
    const int col = requireField(name);
    if (!hasPendingChanges()) edit();
    // Pending values are keyed by column, so setting the same field twice keeps only the last
    // value.
    m_pending[col] = normalise(col, v);
    if (!m_disabled) emit rowChanged(m_current);
}

void DataSet::setText(const QString& name, const QString& text) { setValue(name, Value(text)); }

bool DataSet::isModified(const QString& name) const
{
    const int col = fieldIndex(name);
    return hasPendingChanges() && col >= 0 && m_pending.count(col) > 0;
}

// Pending edits and the state are cleared only after the write returns, so if exec throws the edit
// remains pending.
void DataSet::post()
{
    if (!hasPendingChanges()) return;
    if (m_beforePost) m_beforePost(*this);
    Row& row = m_rows[m_current];
    if (m_state == State::Edit) {
        // An edit with no changed column writes nothing and only returns to Browse.
        if (!m_pending.empty()) {
            QStringList sets;
            Params params;
            int n = 0;
            // The map iterates by column index, so pending values for columns 2 and 5 give SET
            // "c2"=:v0,"c5"=:v1, with c2 and c5 standing for the field names.
            for (const auto& [col, v] : m_pending) {
                const QString p = QStringLiteral(":v%1").arg(n++);
                sets << quoted(m_fields[col].name) + u'=' + p;
                params.append({p, v});
            }
            params.append({QStringLiteral(":rid"), Value(row.rowid)});
            m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_=:rid").arg(m_table, sets.join(u',')), params);
            for (const auto& [col, v] : m_pending) row.values[col] = v;
        }
    } else {
        QStringList cols, holders;
        Params params;
        int n = 0;
        for (const auto& [col, v] : m_pending) {
            const QString p = QStringLiteral(":v%1").arg(n++);
            cols << quoted(m_fields[col].name);
            holders << p;
            params.append({p, v});
        }
        // An insert with no values set relies on the table's defaults for every column.
        const QString sql = cols.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, cols.join(u','), holders.join(u','));
        m_db->exec(sql, params);
        // Read the row back, so the engine's defaults and id show.
        Statement st(*m_db, QStringLiteral("SELECT _rowid_, * FROM %1 WHERE _rowid_=:rid").arg(m_table));
        st.bind({{QStringLiteral(":rid"), Value(m_db->lastInsertRowId())}});
        // If the row cannot be read back, the local row keeps its default values.
        if (st.step()) row = readRow(st, 1);
    }
    m_pending.clear();
    m_state = State::Browse;
    if (!m_disabled) emit rowChanged(m_current);
}

// Cancelling an insert removes the appended row; the cursor goes to the same index, or to the last
// row, or to -1 when no rows are left. Cancelling an edit only drops the pending values, and in
// Browse nothing happens.
void DataSet::cancel()
{
    if (m_state == State::Insert) {
        const int row = m_current;
        m_rows.erase(m_rows.begin() + row);
        m_state = State::Browse;
        m_pending.clear();
        if (!m_disabled) emit rowRemoved(row);
        else m_dirtyWhileDisabled = true;
        m_current = m_rows.empty() ? -1 : std::min(row, int(m_rows.size()) - 1);
        m_eof = m_rows.empty();
        emit currentChanged(m_current);
        return;
    }
    if (m_state == State::Edit) {
        m_state = State::Browse;
        m_pending.clear();
        if (!m_disabled) emit rowChanged(m_current);
    }
}

void DataSet::remove()
{
    requireOpen("delete");
    requireUpdatable();
    // A row that was never posted is only cancelled; nothing is deleted from the table.
    if (m_state == State::Insert) { cancel(); return; }
    if (m_current < 0) throw DatabaseError(QStringLiteral("无法在空数据集上执行此操作"));
    m_pending.clear();
    m_state = State::Browse;
    const int row = m_current;
    m_db->exec(QStringLiteral("DELETE FROM %1 WHERE _rowid_=:rid").arg(m_table),
               {{QStringLiteral(":rid"), Value(m_rows[row].rowid)}});
    dropCurrent();
}

// The next row slides into the current index; after removing the last row, the cursor moves to the
// new last row, or to -1 when none are left.
void DataSet::dropCurrent()
{
    const int row = m_current;
    m_rows.erase(m_rows.begin() + row);
    if (!m_disabled) emit rowRemoved(row);
    else m_dirtyWhileDisabled = true;
    m_eof = m_rows.empty();
    m_current = m_rows.empty() ? -1 : std::min(row, int(m_rows.size()) - 1);
    emit currentChanged(m_current);
    if (m_current >= 0) emit afterScroll();
}

std::optional<DataSet::Row> DataSet::readStored(qint64 rowid) const
{
    Statement st(*m_db, QStringLiteral("SELECT _rowid_, * FROM %1 WHERE _rowid_=:rid").arg(m_table));
    st.bind({{QStringLiteral(":rid"), Value(rowid)}});
    if (!st.step()) return std::nullopt;
    return readRow(st, 1);
}

// Cancel runs first, so an unposted insert is discarded, which can leave no current row. A row
// that no longer exists in the table is then dropped from the dataset.
void DataSet::reloadCurrent()
{
    requireOpen("refresh");
    requireUpdatable();
    if (m_current < 0) return;
    cancel();
    if (m_current < 0) return;
    std::optional<Row> stored = readStored(m_rows[m_current].rowid);
    if (!stored) {
        dropCurrent();
        return;
    }
    m_rows[m_current] = std::move(*stored);
    if (!m_disabled) emit rowChanged(m_current);
    else m_dirtyWhileDisabled = true;
}

// A rowid that no longer exists adds nothing and leaves the cursor where it is.
void DataSet::appendStored(qint64 rowid)
{
    requireOpen("append");
    requireUpdatable();
    post();
    std::optional<Row> stored = readStored(rowid);
    if (!stored) return;
    m_rows.push_back(std::move(*stored));
    m_eof = false;
    const int row = int(m_rows.size()) - 1;
    if (!m_disabled) emit rowInserted(row);
    else m_dirtyWhileDisabled = true;
    setCurrent(row, true);
}

// order lists old row indices in their new order; rows left out are dropped. The current row
// follows its own row, or becomes -1 if it is left out. Sort keys are cleared, so a later refresh
// does not re-sort.
void DataSet::reorder(const std::vector<int>& order, const QString& sortText)
{
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    int current = -1;
    for (int i : order) {
        if (i == m_current) current = int(rows.size());
        rows.push_back(std::move(m_rows[i]));
    }
    m_rows = std::move(rows);
    m_current = current;
    m_sortText = sortText;
    m_sortKeys.clear();
    emitReset();
}

void DataSet::sort(const QString& order)
{
    requireOpen("sort");
    post();
    auto keys = parseSortOrder(order);
    // Every field is checked before anything changes, so an unknown field throws and leaves the
    // old order in place.
    for (const auto& k : keys) requireField(k.field);
    m_sortText = order;
    m_sortKeys = std::move(keys);
    const qint64 rowid = m_current >= 0 ? m_rows[m_current].rowid : -1;
    const Row* currentRow = m_current >= 0 ? &m_rows[m_current] : nullptr;
    const std::vector<Value> currentValues = currentRow ? currentRow->values : std::vector<Value>();
    applySort();
    if (m_current >= 0) {
        int found = 0;
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].rowid == rowid && m_rows[i].values == currentValues) { found = int(i); break; }
        m_current = found;
    }
    emitReset();
    if (m_current >= 0) emit currentChanged(m_current);
}

void DataSet::applySort()
{
    if (m_sortKeys.empty() || m_rows.size() < 2) return;
    std::vector<int> cols;
    for (const auto& k : m_sortKeys) cols.push_back(requireField(k.field));
    QCollator collator(DateTexts::locale());
    // A stable sort keeps rows whose keys are all equal in their previous order. Each key compares
    // through the locale's collator and is flipped by its own descending flag.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        for (size_t i = 0; i < cols.size(); ++i) {
            int c = compareValues(a.values[cols[i]], b.values[cols[i]], &collator);
            if (c != 0) return m_sortKeys[i].descending ? c > 0 : c < 0;
        }
        return false;
    });
}

void DataSet::disableControls() { ++m_disabled; }

void DataSet::enableControls()
{
    // Extra enable calls made at zero are ignored, so the counter cannot go negative.
    if (m_disabled == 0) return;
    if (--m_disabled == 0) {
        m_dirtyWhileDisabled = false;
        emit reset();
        if (m_current >= 0) emit currentChanged(m_current);
    }
}

void DataSet::emitReset()
{
    if (m_disabled) m_dirtyWhileDisabled = true;
    else emit reset();
}

int DataSet::findText(int col, const QString& text) const
{
    if (col < 0 || col >= fieldCount()) return -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // The current row is matched on its pending value when it has one; null values never
        // match.
        const bool edited = int(i) == m_current && hasPendingChanges() && m_pending.count(col);
        const Value& v = edited ? m_pending.at(col) : m_rows[i].values[size_t(col)];
        if (!v.isNull() && v.textEquals(text)) return int(i);
    }
    return -1;
}
