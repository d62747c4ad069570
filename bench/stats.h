// Median, minimum and maximum of repeated measurements, and the one line format that tools/bench
// turns into its table.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vornelle::bench {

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
    Spread Ratio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < value.size(); ++i)
            if (floor[i] > 0) ratios.push_back(value[i] / floor[i]);
        return SpreadOf(ratios);
    }
};

inline std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// One table row: ROW|section|item|size|value|floor|ratio median|min|max|target|verdict|note
// (fields never hold a '|').
struct Row {
    std::string section, item, size, value, floor, median, min, max, target, verdict, note;
};

inline void Print(const Row& row)
{
    std::printf("ROW|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s\n", row.section.c_str(), row.item.c_str(), row.size.c_str(),
                row.value.c_str(), row.floor.c_str(), row.median.c_str(), row.min.c_str(), row.max.c_str(),
                row.target.c_str(), row.verdict.c_str(), row.note.c_str());
    std::fflush(stdout);
}

// A ratio row against a target of at most `target` times the floor.
inline Row RatioRow(std::string section, std::string item, std::string size, const Paired& runs, double target,
                    const char* unit, std::string note = {})
{
    const Spread value = SpreadOf(runs.value);
    const Spread floor = SpreadOf(runs.floor);
    const Spread ratio = runs.Ratio();
    const std::string suffix = std::string(" ") + unit;
    return Row{std::move(section),
               std::move(item),
               std::move(size),
               Format("%.2f", value.median) + suffix,
               Format("%.2f", floor.median) + suffix,
               Format("%.2f", ratio.median),
               Format("%.2f", ratio.min),
               Format("%.2f", ratio.max),
               Format("<= %.2f x", target),
               ratio.median <= target ? "met" : "missed",
               std::move(note)};
}

}  // namespace vornelle::bench
