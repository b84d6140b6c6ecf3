/*
 * Shows what an import would make of a file. Each count reads the whole sheet again on a
 * BackgroundJob, using a copy of the options as they stand. When the count finishes, its result
 * goes through showPreview, which fills the rows model, the sheet box, the summary and the
 * problems. Setting a column's role or the title row by hand stores a mapping in the options and
 * counts again. Choosing another sheet clears the mapping and counts again. The signal counted
 * marks the end of each count, which waitForCount and the scripted path rely on.
 */
#include "import/gui/importpreviewdialog.h"
#include "import/gui/importpreviewmodel.h"
#include "session/backgroundjob.h"
#include "session/progresspanel.h"
#include "session/session.h"
#include "store/errors.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A function-local static: one script shared by every dialog, kept until it is replaced.
std::function<void(ImportPreviewDialog&)>& scriptSlot()
{
    static std::function<void(ImportPreviewDialog&)> s;
    return s;
}

} // namespace

void ImportPreviewDialog::setScript(std::function<void(ImportPreviewDialog&)> script) { scriptSlot() = std::move(script); }
const std::function<void(ImportPreviewDialog&)>& ImportPreviewDialog::script() { return scriptSlot(); }

ImportPreviewDialog::ImportPreviewDialog(QWidget* parent, Session& session, const QString& path)
    : QDialog(parent), m_session(session), m_path(path)
{
    setObjectName(QStringLiteral("importPreview"));
    setWindowTitle(QStringLiteral("导入预览"));
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* file = new QLabel(QStringLiteral("文件：%1").arg(QFileInfo(path).fileName()), this);
    file->setTextFormat(Qt::PlainText);
    file->setToolTip(path);
    top->addWidget(file, 1);
    m_sheetLabel = new QLabel(QStringLiteral("工作表："), this);
    top->addWidget(m_sheetLabel);
    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(QStringLiteral("sheet"));
    top->addWidget(m_sheet);
    top->addWidget(new QLabel(QStringLiteral("标题行："), this));
    m_titleRow = new QSpinBox(this);
    m_titleRow->setObjectName(QStringLiteral("titleRow"));
    // A value of 0 shows "无", meaning there is no title row and every row is a record.
    m_titleRow->setRange(0, ImportPreview::ShownRows);
    m_titleRow->setSpecialValueText(QStringLiteral("无"));
    m_titleRow->setToolTip(QStringLiteral("标题所在的行；“无”表示每一行都是记录"));
    top->addWidget(m_titleRow);
    layout->addLayout(top);

    auto* hint = new QLabel(QStringLiteral("点击列标题可设置该列导入为部门、姓名、工号、日期时间、日期、时间或不导入。"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_model = new ImportPreviewModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("previewRows"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    layout->addWidget(m_view, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summary);
    m_problems = new QPlainTextEdit(this);
    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems->setReadOnly(true);
    m_problems->setMaximumHeight(m_problems->fontMetrics().height() * 5 + 12);
    m_problems->hide();
    layout->addWidget(m_problems);
    m_skipDamaged = new QCheckBox(QStringLiteral("跳过已损坏的行，导入其余记录"), this);
    m_skipDamaged->hide();
    layout->addWidget(m_skipDamaged);

    auto* bottom = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator with no end.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(160);
    m_progressText = new QLabel(this);
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_progressText);
    bottom->addWidget(m_stop);
    bottom->addStretch(1);
    m_import = new QPushButton(QStringLiteral("导入"), this);
    m_import->setObjectName(QStringLiteral("import"));
    m_import->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    bottom->addWidget(m_import);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_job) m_job->stop();
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &ImportPreviewDialog::chooseRoleFor);
    // Only a value that differs from the one shown starts a recount. showPreview also blocks the
    // box's signals while it sets the value.
    connect(m_titleRow, &QSpinBox::valueChanged, this, [this](int row) {
        if (row != m_titleRowShown) setTitleRow(row);
    });
    // Connected to activated, which fires on the user's choice only. Each item's data holds the
    // sheet's name.
    connect(m_sheet, &QComboBox::activated, this, [this](int i) { chooseSheet(m_sheet->itemData(i).toString()); });
    // Toggling the box changes only whether the result is importable. The preview already read is
    // shown again, and nothing is recounted.
    connect(m_skipDamaged, &QCheckBox::toggled, this, [this](bool on) {
        m_options.skipDamaged = on;
        if (m_preview) showPreview(m_preview);
    });
    // The first count starts as soon as the dialog is built, before it is shown.
    count();
}

ImportPreviewDialog::~ImportPreviewDialog() = default;

bool ImportPreviewDialog::isCounting() const { return m_job != nullptr; }

void ImportPreviewDialog::waitForCount()
{
    // Returns at once when no count is running. Otherwise a nested event loop runs until counted
    // is emitted.
    if (!m_job) return;
    QEventLoop loop;
    connect(this, &ImportPreviewDialog::counted, &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole sheet read again with the options as they stand; a count under
// way is stopped first.
void ImportPreviewDialog::count()
{
    if (m_job) {
        m_job->stop();
        delete m_job; // waits for it
        m_job = nullptr;
    }
    m_import->setEnabled(false);
    m_progress->show();
    m_progressText->setText(QStringLiteral("正在读取……"));
    m_progressText->show();
    m_stop->show();
    // Shared by the thread and the finishing slot. The path and the options are copied so that the
    // thread never reads the dialog's members.
    auto result = std::make_shared<ImportPreview>();
    const QString path = m_path;
    const SpreadsheetImport::Options options = m_options;
    m_job = new BackgroundJob(
        m_session.databasePath(),
        [result, path, options](Database& db, JobControl& job) {
            *result = ImportPreviews::make(&db, path, options, [&job](qint64 rows) {
                job.panel().progress(QStringLiteral("已读取 %1 行……").arg(rows));
                // Returning false asks ImportPreviews::make to stop reading once Stop has been
                // pressed.
                return !job.stopRequested();
            });
        },
        this);
    connect(m_job, &BackgroundJob::panelUpdate, this,
            [this](bool, const QStringList&, bool, const QString& progress) {
                if (!progress.isEmpty()) m_progressText->setText(progress);
            });
    // The error, if any, becomes the preview's refusal, so that showPreview and importable() see
    // it.
    connect(m_job, &BackgroundJob::finished, this, [this, result](const QString& error, bool) {
        m_job->deleteLater();
        m_job = nullptr;
        m_progress->hide();
        m_stop->hide();
        m_progressText->hide();
        if (!error.isEmpty()) result->refusal = error;
        showPreview(result);
        emit counted();
    });
    m_job->start();
}

SpreadsheetImport::Options ImportPreviewDialog::options() const
{
    SpreadsheetImport::Options o = m_options;
    // The number of punches the count handed over, so the import's progress bar knows its end.
    if (m_preview) o.expectedPunches = m_preview->rows.handedOver;
    return o;
}

void ImportPreviewDialog::showPreview(std::shared_ptr<ImportPreview> p)
{
    m_preview = std::move(p);
    const ImportPreview& pv = *m_preview;
    // Without a hand-set mapping, the roles and title row the count detected are shown. With a
    // mapping, the dialog keeps its own.
    if (!m_options.mapping) {
        m_roles = pv.rows.roles;
        m_titleRowShown = pv.rows.titleRow;
    }
    {
        // Blocked so that setting the box here does not start another count through its
        // valueChanged signal.
        const QSignalBlocker block(m_titleRow);
        m_titleRow->setValue(m_titleRowShown);
    }
    m_model->setPreview(pv, m_roles, m_titleRowShown);
    m_view->resizeColumnsToContents();
    // Widths are kept between 64 and 260. A column sized to 300 becomes 260, and one sized to 40
    // becomes 64.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, std::min(std::max(m_view->columnWidth(c), 64), 260));

    // The sheets are known from the first count; a sheet chosen since is read by name alone.
    if (m_sheet->count() == 0)
        for (const SheetSummary& s : pv.sheets) m_sheet->addItem(SheetChoiceNeeded::describe(s), s.name);
    const bool several = m_sheet->count() > 1;
    m_sheet->setVisible(several);
    m_sheetLabel->setVisible(several);
    // findData gives -1 when the name is missing, and std::max turns that into the first item.
    if (several) m_sheet->setCurrentIndex(std::max(0, m_sheet->findData(pv.sheetName)));

    QString text;
    QPalette pal = m_summary->palette();
    if (pv.stopped) {
        text = QStringLiteral("已停止读取：数目不全，不能导入。");
    } else if (!pv.refusal.isEmpty()) {
        text = pv.refusal + QStringLiteral("\n请设置标题行和各列的用途后再导入。");
    } else {
        const qint64 skipped = pv.rows.skippedWithoutTime + pv.rows.withoutNumber + pv.rows.damaged;
        text = QStringLiteral("%1。工作表“%2”共 %3 行记录，可导入 %4 条打卡记录")
                   .arg(pv.columnsText, pv.sheetName)
                   .arg(pv.rows.dataRows)
                   .arg(pv.rows.handedOver);
        if (skipped > 0) text += QStringLiteral("，跳过 %1 行").arg(skipped);
        text += u'。';
        if (pv.rows.problemCount > 0)
            text += QStringLiteral("\n有 %1 行无法读取，须先改正文件或列的设置：").arg(pv.rows.problemCount);
    }
    // Copied with the check box's current state, since toggling the box does not recount.
    ImportPreview asNow = pv;
    asNow.skipDamaged = m_options.skipDamaged;
    const bool fine = asNow.importable();
    // The summary turns red whenever the file cannot be imported as set.
    pal.setColor(QPalette::WindowText, fine ? palette().color(QPalette::WindowText) : QColor(176, 0, 0));
    m_summary->setPalette(pal);
    m_summary->setText(text);
    m_problems->setPlainText(pv.rows.problems.join(u'\n'));
    m_problems->setVisible(!pv.rows.problems.isEmpty());
    // The skip box appears only when there are damaged rows.
    m_skipDamaged->setVisible(pv.rows.damaged > 0);
    if (pv.rows.damaged > 0) m_skipDamaged->setText(QStringLiteral("跳过 %1 行已损坏的记录，导入其余记录").arg(pv.rows.damaged));
    m_import->setEnabled(fine);
}

void ImportPreviewDialog::useHandColumns(std::vector<ColumnRole> roles, int titleRow)
{
    m_roles = std::move(roles);
    m_titleRowShown = titleRow;
    // From now on the count uses these roles and this title row instead of detecting its own.
    m_options.mapping = ColumnMapping::ofRoles(m_roles, titleRow);
    count();
}

void ImportPreviewDialog::setRole(int column, ColumnRole role)
{
    // Works on a copy. For example, with roles [Name, None, Time], setting column 1 to Name gives
    // [None, Name, Time].
    std::vector<ColumnRole> roles = m_roles;
    // A role stands in one column: the column that had it gives it up.
    if (role != ColumnRole::None)
        for (ColumnRole& r : roles)
            if (r == role) r = ColumnRole::None;
    // Grows the list for a column past its end, filling the gap with None.
    if (roles.size() <= size_t(column)) roles.resize(size_t(column) + 1, ColumnRole::None);
    roles[size_t(column)] = role;
    useHandColumns(std::move(roles), m_titleRowShown);
}

void ImportPreviewDialog::setTitleRow(int row) { useHandColumns(m_roles, row); }

void ImportPreviewDialog::chooseSheet(const QString& name)
{
    // Choosing the sheet already shown does nothing.
    if (m_preview && name == m_preview->sheetName) return;
    m_options.sheetName = name;
    // The columns belong to the old sheet, so detection starts over on the new one.
    m_options.mapping.reset();
    count();
}

void ImportPreviewDialog::chooseRoleFor(int column)
{
    QMenu menu(this);
    for (ColumnRole r : ColumnRoles::all()) {
        QAction* a = menu.addAction(ColumnRoles::caption(r));
        a->setCheckable(true);
        // The column's current role is shown checked.
        a->setChecked(m_model->roleOf(column) == r);
        connect(a, &QAction::triggered, this, [this, column, r] { setRole(column, r); });
    }
    const QHeaderView* h = m_view->horizontalHeader();
    // Opens the menu just below the header, at the left edge of the clicked column.
    menu.exec(h->mapToGlobal(QPoint(h->sectionViewportPosition(column), h->height())));
}
