#include "rules/announcement.h"

#include <string_view>

namespace pelmoro {

namespace {

// The columns as their pictures are named.
constexpr std::string_view kResourceNames[] = {"Metallo", "Cristallo", "Deuterio"};

// "1 ora", "2 ore": the count as the calculation wrote it, with the word that agrees with it.
std::string counted(const std::string &count, std::string_view one, std::string_view many)
{
    return count + ' ' + std::string(count == "1" ? one : many);
}

} // namespace

std::string resultAnnouncement(TResourceKind kind, const TResourceTexts &texts)
{
    std::string sentence(kResourceNames[kind]);
    sentence += ": ";
    if (texts.days == kNeverText && texts.hours == kNeverText && texts.minutes == kNeverText)
        return sentence + "la quantità richiesta non sarà mai raggiunta.";
    return sentence + counted(texts.days, "giorno", "giorni") + ", " +
           counted(texts.hours, "ora", "ore") + ", " + counted(texts.minutes, "minuto", "minuti") +
           '.';
}

std::string resultsAnnouncement(const TCalcOutput &output)
{
    std::string sentences;
    for (TResourceKind kind : kResourceKinds) {
        if (!sentences.empty())
            sentences += ' ';
        sentences += resultAnnouncement(kind, output.resource[kind]);
    }
    return sentences;
}

} // namespace pelmoro
