#pragma once
#include <QDate>
#include <QString>

// One cell of the monthly sheet: an employee of the employee list and a day.
struct EmployeeDay {
    QString bm, xm, ygbh;
    QDate day;
};
