/*
 * Lays out the first-use page: a title, two steps in a grid with their buttons on the right,
 * advice for after the import, and the database's absolute path. The buttons only re-emit their
 * clicks as shiftsRequested and importRequested, so the owner decides what each does.
 * setShiftCount fills the status line under the first step.
 */
#include "app/firstusepage.h"
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FirstUsePage::FirstUsePage(const QString& databasePath, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("firstUse"));
    // The page is laid over the punch grid, so it paints its own opaque background instead of
    // letting the grid show through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 247));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 32, 40, 24);
    auto* title = new QLabel(QStringLiteral("开始使用"), this);
    QFont big = title->font();
    // The title font is 1.6 times the inherited size; for example, 8 pt becomes 12.8 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    outer->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("考勤库中还没有打卡记录。请按下面两步开始："), this);
    intro->setWordWrap(true);
    outer->addWidget(intro);
    outer->addSpacing(12);

    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(16);
    steps->setVerticalSpacing(14);
    auto* first = new QLabel(QStringLiteral("第一步：设置班次——每个班次的上下班打卡时间，分析时据此判断迟到、早退和未打卡。"), this);
    first->setWordWrap(true);
    m_shiftState = new QLabel(this);
    m_shiftState->setObjectName(QStringLiteral("shiftState"));
    m_shifts = new QPushButton(QStringLiteral("班次设置"), this);
    m_shifts->setObjectName(QStringLiteral("firstUseShifts"));
    auto* second = new QLabel(QStringLiteral("第二步：导入考勤机或考勤系统导出的打卡记录（.xls、.xlsx、.csv 或考勤机的 .dat 记录文件），"
                                             "导入前可预览并设置各列。"),
                              this);
    second->setWordWrap(true);
    m_import = new QPushButton(QStringLiteral("导入数据"), this);
    m_import->setObjectName(QStringLiteral("firstUseImport"));
    auto* firstText = new QVBoxLayout;
    firstText->addWidget(first);
    firstText->addWidget(m_shiftState);
    steps->addLayout(firstText, 0, 0);
    // The buttons sit in column 1, aligned to the top of their step, while the text in column 0
    // takes all spare width through the stretch below.
    steps->addWidget(m_shifts, 0, 1, Qt::AlignTop);
    steps->addWidget(second, 1, 0);
    steps->addWidget(m_import, 1, 1, Qt::AlignTop);
    steps->setColumnStretch(0, 1);
    outer->addLayout(steps);
    outer->addSpacing(16);
    auto* then = new QLabel(QStringLiteral("导入后，在左侧选择员工，点“分析数据”（或在员工列表上点右键“分析全部人员”），再查看考勤月报和报表。"), this);
    then->setWordWrap(true);
    outer->addWidget(then);
    outer->addStretch(1);
    // The path is made absolute and native, so a relative name shows the place it resolves to from
    // the working directory. Plain text format keeps characters in it literal, and the label can
    // be selected for copying.
    auto* where = new QLabel(QStringLiteral("数据保存在：%1").arg(QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath())), this);
    where->setObjectName(QStringLiteral("databaseLocation"));
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(where);

    connect(m_shifts, &QPushButton::clicked, this, &FirstUsePage::shiftsRequested);
    connect(m_import, &QPushButton::clicked, this, &FirstUsePage::importRequested);
}

void FirstUsePage::setShiftCount(int shifts)
{
    // A count of zero or less reads as no shifts set.
    m_shiftState->setText(shifts > 0 ? QStringLiteral("已设置 %1 个班次。").arg(shifts)
                                     : QStringLiteral("还没有设置班次。"));
}
