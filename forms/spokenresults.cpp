/*
 * Turns a calculation's result texts into what a screen reader says. spokenResults walks the
 * resources in kResourceKinds order, spokenResource makes one Italian sentence from each
 * resource's three texts, and counted picks the singular or plural word for each count. The counts
 * are read as the calculation wrote them; only the exact text "1" takes the singular.
 */
#include "forms/spokenresults.h"

#include <QStringList>

#include <array>
#include <string>

namespace {

// The columns as their pictures are named.
constexpr std::array<const char *, 3> kResourceNames = {"Metallo", "Cristallo", "Deuterio"};

// "1 giorno", "7 giorni": the texts are read as they stand, only "1" takes the singular.
QString counted(const std::string &text, const char *one, const char *many)
{
    return QString::fromStdString(text) + u' ' + QString::fromUtf8(text == "1" ? one : many);
}

QString spokenResource(pelmoro::TResourceKind kind, const pelmoro::TResourceTexts &texts)
{
    const QString name = QString::fromUtf8(kResourceNames[kind]);
    // Only when all three texts are kNeverText is the resource read as never reached; a mix of "∞"
    // and counts is read out count by count.
    const bool never = texts.days == pelmoro::kNeverText && texts.hours == pelmoro::kNeverText &&
                       texts.minutes == pelmoro::kNeverText;
    if (never)
        return name + QStringLiteral(": la quantità richiesta non sarà mai raggiunta.");
    return name + QStringLiteral(": ") + counted(texts.days, "giorno", "giorni") +
           QStringLiteral(", ") + counted(texts.hours, "ora", "ore") + QStringLiteral(", ") +
           counted(texts.minutes, "minuto", "minuti") + u'.';
}

} // namespace

QString spokenResults(const pelmoro::TCalcOutput &output)
{
    QStringList sentences;
    for (pelmoro::TResourceKind kind : pelmoro::kResourceKinds)
        sentences << spokenResource(kind, output.resource[kind]);
    return sentences.join(u' ');
}
