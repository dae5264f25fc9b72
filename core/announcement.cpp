#include "core/announcement.h"

#include <string_view>

namespace pelmoro {

namespace {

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
    if (texts.days == kNeverText)
        return sentence + "il fabbisogno non sarà mai raggiunto";
    return sentence + counted(texts.days, "giorno", "giorni") + ", " +
           counted(texts.hours, "ora", "ore") + ", " + counted(texts.minutes, "minuto", "minuti");
}

} // namespace pelmoro
