/*
 * Supplies the punch grid's fixed colours and chooses text colours by contrast. channel turns one
 * 0–255 sRGB component into linear light, luminance weights the three linear channels, contrast
 * forms the ratio of two luminances, and readableTextOn keeps whichever candidate scores highest
 * against a given background.
 */
#include "review/gui/punchcolours.h"
#include <cmath>

namespace {

double channel(double c)
{
    c /= 255.0;
    // A component of 255 gives 1.0 and 0 gives 0; values at or below 0.03928 after scaling take
    // the straight division, the rest the power curve.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    // White gives 1.0, black 0, and pure red only 0.2126, since red carries the smallest but one
    // weight.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

} // namespace

namespace PunchColours {

QColor highlightedDay() { return QColor(0, 128, 128); }
QColor handMarked() { return QColor(255, 0, 0); }
QColor dimmedText() { return QColor(110, 110, 110); }

std::optional<QColor> statusBackground(PunchGrid::StatusMark mark)
{
    switch (mark) {
    case PunchGrid::StatusMark::LateOrEarly: return QColor(255, 191, 0);  // amber
    case PunchGrid::StatusMark::Missing: return QColor(255, 120, 0);      // orange
    case PunchGrid::StatusMark::Undetermined: return QColor(138, 43, 226); // violet
    case PunchGrid::StatusMark::Makeup: return QColor(30, 90, 255);        // blue
    case PunchGrid::StatusMark::Repeated:
    case PunchGrid::StatusMark::None: break;
    }
    // Repeated and None have no background of their own; callers keep the grid's colour on
    // nullopt.
    return std::nullopt;
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The added 0.05 keeps black finite: white against black gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor& background)
{
    QColor best;
    double bestRatio = 0;
    // On pure red (luminance 0.2126) lime scores 0.7652 / 0.2626 ≈ 2.9, white 1.05 / 0.2626 ≈ 4.0
    // and black 0.2626 / 0.05 ≈ 5.3, so black is returned; the strict comparison keeps the earlier
    // candidate on a tie.
    for (const QColor& c : {QColor(0, 255, 0), QColor(Qt::black), QColor(Qt::white)}) {
        const double ratio = contrast(c, background);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = c;
        }
    }
    return best;
}

} // namespace PunchColours
