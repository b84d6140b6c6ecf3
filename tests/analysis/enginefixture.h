/*
 * Gives analysis tests a Session and an AnalysisEngine on a fresh database, plus helpers that
 * insert slots into dksjszk, rows into bcmsz and punches into kqk. It also reads back punch rows,
 * slot columns and the shifts a run reported. SetUp fixes the C locale before the session is made.
 * analyse opens the session's view before analysing one employee.
 */
#pragma once
#include "analysis/analysisengine.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "testsupport.h"
#include <gtest/gtest.h>

// A session on a fresh database with nyr written yyyy-MM-dd.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DateTexts::setLocale(QLocale::c());
        t.db();
        session = std::make_unique<Session>(t.path());
        engine = std::make_unique<AnalysisEngine>(*session);
    }
    Database& db() { return session->db(); }
    void slot(const char* bcm, const char* dkc, const char* time)
    {
        db().exec("insert into dksjszk (bcm,dkc,dksj,bz,cz,cz1) values (:b,:c,:t,0,0,0)",
                  {{":b", QString::fromUtf8(bcm)}, {":c", dkc}, {":t", time}});
    }
    void switchRow(const char* bcm, Value mrk, const char* but)
    {
        db().exec("insert into bcmsz (k_g,bcm,kd,mrk_g,but_) values (0,:b,'',:m,:u)",
                  {{":b", QString::fromUtf8(bcm)}, {":m", mrk}, {":u", QString::fromUtf8(but)}});
    }
    void punch(const char* when, const char* ygbh = "1", Value bz = Value(), Value js = Value(0))
    {
        // nyr is the date DateTexts formats: with the C locale, "2010-11-02 08:00:00" gives
        // "2010-11-02".
        const DateTime d = *DateTime::fromIso(QString::fromLatin1(when));
        db().exec("insert into kqk (bm,xm,ygbh,dksj,bz,js,nyr) values ('d','n',:y,:t,:bz,:js,:nyr)",
                  {{":y", ygbh}, {":t", Value(d)}, {":bz", bz}, {":js", js}, {":nyr", DateTexts::formatDate(d)}});
    }
    // "time bz js" of the employee's rows by time, e.g. "07:52:00 正常 1".
    QStringList rows(const char* ygbh = "1")
    {
        QStringList out;
        for (const auto& r : db().query("select dksj,bz,js from kqk where ygbh=:y order by dksj, id", {{":y", ygbh}}).rows)
            out << r[0].toStorageText().mid(11) + u' ' + r[1].toText() + u' ' + r[2].toStorageText();
        return out;
    }
    QString slotColumn(const char* column)
    {
        // The column name is spliced into the SQL, not bound; the values come out in slot id
        // order, joined by commas.
        return db().scalar(QStringLiteral("select group_concat(%1, ',') from (select %1 from dksjszk order by id)")
                               .arg(QLatin1String(column)))
            .toText();
    }
    void analyse(const char* ygbh = "1")
    {
        session->openOnShow();
        engine->analyseEmployee(QString::fromLatin1(ygbh));
    }
    // The shift each analysed day chose, as the run's lines tell it ("no" for none).
    QStringList chosenShifts() const
    {
        const QStringList& lines = session->progress().lines();
        QStringList out;
        // The loop stops one line short of the end so that lines[i + 1] exists; the line after
        // each "正在分析班次......" is taken as the chosen shift.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == QStringLiteral("正在分析班次......")) out << lines[i + 1];
        return out;
    }
    void workedDayShifts()
    {
        slot("A", "1/4", "8:00");
        slot("A", "2/4", "12:00");
        slot("A", "3/4", "13:30");
        slot("A", "4/4", "17:30");
        slot("B", "1/2", "9:00");
        slot("B", "2/2", "18:00");
    }

    TempDb t;
    std::unique_ptr<Session> session;
    std::unique_ptr<AnalysisEngine> engine;
};
