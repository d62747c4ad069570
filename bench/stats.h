// Median, minimum and maximum of repeated measurements, and the one line format that tools/bench
// turns into its table.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vornelle::bench {

// Fewer paired repetitions than this make a row that failed: a median of three says little on a
// shared machine.
inline constexpr int MinimumRepetitions = 5;

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// Each repetition measures the thing and its floor side by side; the ratio is taken per
// repetition, so a slow moment of the machine weighs on both halves alike.
struct Paired {
    std::vector<double> value;
    std::vector<double> floor;
    void Add(double v, double f)
    {
        value.push_back(v);
        floor.push_back(f);
    }
    int Count() const { return static_cast<int>(value.size()); }
    Spread Ratio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < value.size(); ++i)
            if (floor[i] > 0) ratios.push_back(value[i] / floor[i]);
        return SpreadOf(ratios);
    }
    // Beside the median of the ratios: the two differ when one half's slow moments do not meet
    // the other's.
    double RatioOfMedians() const
    {
        const double base = SpreadOf(floor).median;
        return base > 0 ? SpreadOf(value).median / base : 0;
    }
};

inline std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// One table row: ROW|section|item|size|value|floor|ratio median|ratio of medians|min|max|target|verdict|note
// (fields never hold a '|').
struct Row {
    std::string section, item, size, value, floor, median, ofMedians, min, max, target, verdict, note;
};

inline void Print(const Row& row)
{
    std::printf("ROW|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s\n", row.section.c_str(), row.item.c_str(), row.size.c_str(),
                row.value.c_str(), row.floor.c_str(), row.median.c_str(), row.ofMedians.c_str(), row.min.c_str(),
                row.max.c_str(), row.target.c_str(), row.verdict.c_str(), row.note.c_str());
    std::fflush(stdout);
}

// A row whose measurement did not come about: it stays in the table, with the cause.
inline Row FailedRow(std::string section, std::string item, std::string size, std::string target, std::string cause)
{
    return Row{std::move(section), std::move(item), std::move(size), "-", "-", "-", "-", "-", "-",
               std::move(target),  "failed",        std::move(cause)};
}

inline std::string TargetText(double target)
{
    return Format("<= %.2f x", target);
}

// A ratio row; with a target of at most `target` times the floor, or measured only when target is 0.
inline Row RatioRow(std::string section, std::string item, std::string size, const Paired& runs, double target,
                    const char* unit, std::string note = {}, const char* valueFormat = "%.2f")
{
    const std::string targetText = target > 0 ? TargetText(target) : "measured only";
    if (runs.Count() < MinimumRepetitions) {
        return FailedRow(std::move(section), std::move(item), std::move(size), targetText,
                         "only " + std::to_string(runs.Count()) + " paired repetitions; " + note);
    }
    const Spread value = SpreadOf(runs.value);
    const Spread floor = SpreadOf(runs.floor);
    const Spread ratio = runs.Ratio();
    const std::string suffix = std::string(" ") + unit;
    const char* verdict = target <= 0 ? "-" : ratio.median <= target ? "met" : "missed";
    return Row{std::move(section),
               std::move(item),
               std::move(size),
               Format(valueFormat, value.median) + suffix,
               Format(valueFormat, floor.median) + suffix,
               Format("%.2f", ratio.median),
               Format("%.2f", runs.RatioOfMedians()),
               Format("%.2f", ratio.min),
               Format("%.2f", ratio.max),
               targetText,
               verdict,
               std::move(note)};
}

// The spread of each half, for a note: "program 1.0-2.0 ms, floor 0.5-0.9 ms".
inline std::string SpreadNote(const Paired& runs, const char* format = "%.1f", const char* unit = "ms")
{
    const Spread value = SpreadOf(runs.value);
    const Spread base = SpreadOf(runs.floor);
    return std::string("program ") + Format(format, value.min) + "-" + Format(format, value.max) + " " + unit +
           ", floor " + Format(format, base.min) + "-" + Format(format, base.max) + " " + unit;
}

}  // namespace vornelle::bench
