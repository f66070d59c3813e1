/*
 * Builds and queries the compact programme store. GuideBuilder gathers programmes per station and
 * appends their texts to one string; Finish sorts each station's run, repairs missing or
 * overlapping stops and joins the runs into one array indexed by firsts_. Lookups use offsets into
 * the shared GuideTexts bytes, so copies of a guide share one copy of the texts.
 */
#include "guide/ProgrammeGuide.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace guide {

std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    // Back to the start of the sequence the limit falls into.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

GuideTexts::GuideTexts(std::string bytes) {
    // The view points into the object made by make_shared; moving the shared_ptr afterwards does
    // not relocate it, so the view stays valid even for a short string held inline.
    auto owned = std::make_shared<const std::string>(std::move(bytes));
    view_ = *owned;
    owner_ = std::move(owned);
}

GuideTexts::GuideTexts(std::unique_ptr<char[]> bytes, std::size_t size) {
    // Converting to the type-erased owner keeps the delete[] this array shared_ptr uses.
    std::shared_ptr<const char[]> owned(std::move(bytes));
    view_ = std::string_view(owned.get(), size);
    owner_ = std::move(owned);
}

std::span<const Programme> ProgrammeGuide::ProgrammesOf(std::size_t station) const {
    // firsts_ has one entry more than there are stations, so station + 1 is in range here; unknown
    // numbers get an empty span.
    if (station >= StationCount()) return {};
    return std::span<const Programme>(programmes_)
        .subspan(firsts_[station], firsts_[station + 1] - firsts_[station]);
}

ProgrammeView ProgrammeGuide::View(const Programme& p) const {
    const std::string_view texts = texts_.View();
    return {p.Start, p.Stop, texts.substr(p.TitleOffset, p.TitleLength),
            texts.substr(p.DescriptionOffset, p.DescriptionLength)};
}

NowAndNext ProgrammeGuide::At(std::size_t station, UnixTime time) const {
    const std::span<const Programme> run = ProgrammesOf(station);
    // The first programme that starts after `time`; the one before it may be running.
    auto next = std::upper_bound(run.begin(), run.end(), time,
                                 [](UnixTime t, const Programme& p) { return t < p.Start; });
    NowAndNext result;
    // Example: with runs 10:00–10:30 and 11:00–12:00, at 10:45 the earlier one has stopped, so
    // only Next is set.
    if (next != run.begin() && time < std::prev(next)->Stop) result.Now = View(*std::prev(next));
    if (next != run.end()) result.Next = View(*next);
    return result;
}

std::uint32_t GuideBuilder::Store(std::string_view text, std::size_t limit, std::uint32_t& length) {
    text = CutAtCharacter(text, limit);
    // Offsets and lengths are 32-bit, so outgrowing their range throws instead of wrapping.
    if (texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the guide's texts outgrow 4 GB");
    const auto offset = std::uint32_t(texts_.size());
    texts_.append(text);
    length = std::uint32_t(text.size());
    return offset;
}

void GuideBuilder::Add(std::size_t station, UnixTime start, UnixTime stop, std::string_view title,
                       std::string_view description) {
    // An out-of-range station is dropped and not counted as added.
    if (station >= stations_.size()) return;
    Programme p;
    p.Start = start;
    p.Stop = stop;
    p.TitleOffset = Store(title, MaxTitle, p.TitleLength);
    p.DescriptionOffset = Store(description, MaxDescription, p.DescriptionLength);
    stations_[station].push_back(p);
    ++added_;
}

ProgrammeGuide GuideBuilder::Finish() {
    ProgrammeGuide guide;
    guide.firsts_.reserve(stations_.size() + 1);
    for (std::vector<Programme>& run : stations_) {
        guide.firsts_.push_back(std::uint32_t(guide.programmes_.size()));
        // The stable sort keeps programmes with equal starts in the order they were added, so
        // unique keeps the first one added.
        std::stable_sort(run.begin(), run.end(),
                         [](const Programme& a, const Programme& b) { return a.Start < b.Start; });
        run.erase(
            std::unique(run.begin(), run.end(),
                        [](const Programme& a, const Programme& b) { return a.Start == b.Start; }),
            run.end());
        for (std::size_t i = 0; i < run.size(); ++i) {
            Programme& p = run[i];
            const bool hasNext = i + 1 < run.size();
            // Without a stop, or one past the next start (overlapping listings), a programme
            // ends where the next begins; the last one without a stop lasts an hour.
            if (p.Stop <= p.Start) p.Stop = hasNext ? run[i + 1].Start : p.Start + 3600;
            // Example: 10:00 stopping at 11:00, followed by 10:30, gets stop 10:30; a last one at
            // 23:00 without a stop gets 00:00.
            if (hasNext && p.Stop > run[i + 1].Start) p.Stop = run[i + 1].Start;
        }
        guide.programmes_.insert(guide.programmes_.end(), run.begin(), run.end());
        // Swapping with an empty vector frees the run's memory once it is copied out.
        std::vector<Programme>().swap(run);
    }
    // The closing entry makes firsts_ one longer than the station count.
    guide.firsts_.push_back(std::uint32_t(guide.programmes_.size()));
    texts_.shrink_to_fit();
    // The texts are moved out, so the builder holds none after Finish.
    guide.texts_ = GuideTexts(std::move(texts_));
    return guide;
}

}  // namespace guide
