#include "core/pixel_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace vornelle {

int AxisGrid::Boundary(int k) const
{
    return static_cast<int>(std::lround(origin + k * period));
}

int AxisGrid::RowCount() const
{
    if (period <= 0) return 0;
    int k = 0;
    while (Boundary(k + 1) <= end)
        ++k;
    return k;
}

PixelGrid Shifted(const PixelGrid& grid, int dx, int dy)
{
    PixelGrid moved = grid;
    moved.columns.origin += dx;
    moved.columns.begin += dx;
    moved.columns.end += dx;
    moved.rows.origin += dy;
    moved.rows.begin += dy;
    moved.rows.end += dy;
    return moved;
}

namespace {

// Below this sum of channel differences two pixels count as one colour: screen reads of a scaled
// picture are exact, and a smooth gradient's one-step changes must not read as edges.
constexpr int SameColourTolerance = 3;
// A bend in a bilinear ramp: smaller ones are the rounding of the ramp itself.
constexpr int BendTolerance = 6;

int ColourDistance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

int SignedChannel(std::uint32_t a, int shift)
{
    return static_cast<int>((a >> shift) & 0xFF);
}

struct Span {
    int begin = 0;
    int end = 0;
    int Length() const { return end - begin; }
};

// Reads the image along one axis: `line` runs along the axis being measured, `pos` across it.
struct AxisReader {
    const ImageView& image;
    bool rows;
    std::uint32_t At(int line, int pos) const { return rows ? image.At(pos, line) : image.At(line, pos); }
};

bool LineIsFlat(const AxisReader& reader, int line, Span across, std::uint32_t colour)
{
    for (int pos = across.begin; pos < across.end; ++pos)
        if (ColourDistance(reader.At(line, pos), colour) > SameColourTolerance) return false;
    return true;
}

double ShareOfColour(const AxisReader& reader, int line, Span across, std::uint32_t colour)
{
    int same = 0;
    for (int pos = across.begin; pos < across.end; ++pos)
        same += ColourDistance(reader.At(line, pos), colour) <= SameColourTolerance;
    return static_cast<double>(same) / across.Length();
}

// Bars beside the game are lines of one colour, the colour of the outermost line. Flat lines in the
// colour that fills most of the next line are the picture's own background and stay.
int FlatLinesFrom(const AxisReader& reader, Span along, Span across, int edge, int step)
{
    const std::uint32_t colour = reader.At(edge, across.begin);
    int count = 0;
    while (count < along.Length() && LineIsFlat(reader, edge + step * count, across, colour))
        ++count;
    if (count < along.Length() && ShareOfColour(reader, edge + step * count, across, colour) >= 0.5) return 0;
    return count;
}

Span StripBars(const AxisReader& reader, Span along, Span across)
{
    if (across.Length() <= 0 || along.Length() <= 0) return {along.begin, along.begin};
    along.begin += FlatLinesFrom(reader, along, across, along.begin, 1);
    if (along.Length() <= 0) return along;
    along.end -= FlatLinesFrom(reader, along, across, along.end - 1, -1);
    return along;
}

// Per line of each axis, the share of positions where it differs from the line before: for a
// nearest-neighbour enlargement only the first line of every source row (column). Both axes in one
// pass over the rows, so the read is walked in memory order.
struct AxisWeights {
    std::vector<double> rows;
    std::vector<double> columns;
};

// Counts per row and per column as shares of the positions each line has.
AxisWeights SharesOf(const std::vector<int>& rowCounts, const std::vector<int>& columnCounts, Span rows, Span columns)
{
    AxisWeights weights;
    for (const int c : rowCounts)
        weights.rows.push_back(static_cast<double>(c) / columns.Length());
    for (const int c : columnCounts)
        weights.columns.push_back(static_cast<double>(c) / rows.Length());
    return weights;
}

bool Differ(std::uint32_t a, std::uint32_t b)
{
    return a != b && ColourDistance(a, b) > SameColourTolerance;
}

AxisWeights EdgeWeights(const ImageView& image, Span rows, Span columns)
{
    std::vector<int> rowCounts(static_cast<std::size_t>(rows.Length()), 0);
    std::vector<int> columnCounts(static_cast<std::size_t>(columns.Length()), 0);
    for (int y = rows.begin; y < rows.end; ++y) {
        const std::uint32_t* line = &image.pixels[static_cast<std::size_t>(y) * image.width];
        const std::uint32_t* above = y > rows.begin ? line - image.width : nullptr;
        int changed = 0;
        for (int x = columns.begin; x < columns.end; ++x) {
            if (above) changed += Differ(line[x], above[x]);
            if (x > columns.begin)
                columnCounts[static_cast<std::size_t>(x - columns.begin)] += Differ(line[x], line[x - 1]);
        }
        rowCounts[static_cast<std::size_t>(y - rows.begin)] = changed;
    }
    return SharesOf(rowCounts, columnCounts, rows, columns);
}

int Bend(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (a == b && b == c) return 0;
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum += std::abs(SignedChannel(c, shift) - 2 * SignedChannel(b, shift) + SignedChannel(a, shift));
    return sum > BendTolerance;
}

// Per line, the share of positions where the slope bends: for a bilinear enlargement the lines just
// after each source pixel's centre.
AxisWeights BendWeights(const ImageView& image, Span rows, Span columns)
{
    std::vector<int> rowCounts(static_cast<std::size_t>(rows.Length()), 0);
    std::vector<int> columnCounts(static_cast<std::size_t>(columns.Length()), 0);
    for (int y = rows.begin; y < rows.end; ++y) {
        const std::uint32_t* line = &image.pixels[static_cast<std::size_t>(y) * image.width];
        const bool vertical = y >= rows.begin + 2;
        int bent = 0;
        for (int x = columns.begin; x < columns.end; ++x) {
            if (vertical) bent += Bend(line[x - 2 * image.width], line[x - image.width], line[x]);
            if (x >= columns.begin + 2)
                columnCounts[static_cast<std::size_t>(x - columns.begin)] += Bend(line[x - 2], line[x - 1], line[x]);
        }
        rowCounts[static_cast<std::size_t>(y - rows.begin)] = bent;
    }
    return SharesOf(rowCounts, columnCounts, rows, columns);
}

// Weighted lines that gather no better than this at any period are spread evenly: no grid.
constexpr double MinConcentration = 0.5;
// Peaks this close to the best are tried too: a half or a third of the true period gathers the
// same lines nearly as well, and the longest period that fits them all is the grid.
constexpr double PeakShare = 0.6;

struct Fit {
    double period = 0;
    double phase = 0;  // an event line, in the span's own coordinates
    double concentration = 0;
};

struct Event {
    double at;
    double weight;
};

std::vector<Event> EventsOf(const std::vector<double>& weights)
{
    std::vector<Event> events;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (weights[i] > 0) events.push_back({static_cast<double>(i), weights[i]});
    return events;
}

// Points of the unit circle, a whole turn in TurnSteps steps: far finer than any phase that matters.
constexpr std::size_t TurnSteps = 4096;
const std::vector<std::complex<double>>& TurnTable()
{
    static const std::vector<std::complex<double>> table = [] {
        std::vector<std::complex<double>> t;
        for (std::size_t i = 0; i < TurnSteps; ++i)
            t.push_back(std::polar(1.0, 2 * std::numbers::pi * static_cast<double>(i) / TurnSteps));
        return t;
    }();
    return table;
}

// How tightly the weighted lines gather at one phase of the period: 1 when every line is a
// multiple of it away from the others, near 0 for lines spread evenly.
std::complex<double> PhaseSum(const std::vector<Event>& events, double period)
{
    const std::vector<std::complex<double>>& turns = TurnTable();
    const double stepsPerLine = TurnSteps / period;
    std::complex<double> sum = 0.0;
    for (const Event& e : events) {
        const auto step = static_cast<std::uint64_t>(e.at * stepsPerLine + 0.5) & (TurnSteps - 1);
        sum += e.weight * turns[step];
    }
    return sum;
}

Fit FitAt(const std::vector<Event>& events, double period, double total)
{
    const std::complex<double> sum = PhaseSum(events, period);
    double phase = std::arg(sum) / (2 * std::numbers::pi) * period;
    if (phase < 0) phase += period;
    return {period, phase, std::abs(sum) / total};
}

// The periods whose lines gather well, longest first, each narrowed down to its peak.
std::vector<Fit> ScanPeriods(const std::vector<double>& weights)
{
    const std::vector<Event> events = EventsOf(weights);
    double total = 0;
    for (const Event& e : events)
        total += e.weight;
    if (total <= 0) return {};
    const double length = static_cast<double>(weights.size());
    // A peak is about period^2 / length wide: three samples across it.
    std::vector<Fit> fits;
    for (double p = MinSourcePeriod; p <= MaxSourcePeriod; p += std::max(p * p / (3 * length), 1e-4))
        fits.push_back(FitAt(events, p, total));
    double best = 0;
    for (const Fit& f : fits)
        best = std::max(best, f.concentration);
    if (best < MinConcentration) return {};
    std::vector<Fit> peaks;
    for (std::size_t i = fits.size() - 2; i >= 1 && i < fits.size(); --i) {
        const bool peak =
            fits[i].concentration >= fits[i - 1].concentration && fits[i].concentration >= fits[i + 1].concentration;
        if (!peak || fits[i].concentration < PeakShare * best) continue;
        Fit chosen = fits[i];
        double step = chosen.period * chosen.period / (3 * length);
        for (int round = 0; round < 16; ++round, step /= 2) {
            for (const double p : {chosen.period - step, chosen.period + step}) {
                const Fit f = FitAt(events, p, total);
                if (f.concentration > chosen.concentration) chosen = f;
            }
        }
        peaks.push_back(chosen);
    }
    return peaks;
}

struct LineFit {
    double period = 0;
    double origin = 0;  // a boundary, in the span's coordinates
    double inlierShare = 0;
    double coverage = 0;  // share of the rows in the span whose boundary shows
};

// A least-squares line through the event lines, each taken as boundary number round((y - o) / p).
LineFit RefineByLeastSquares(const std::vector<double>& weights, Fit fit, double tolerance)
{
    LineFit line{fit.period, fit.phase, 0, 0};
    for (int round = 0; round < 3; ++round) {
        double sw = 0, sk = 0, sy = 0, skk = 0, sky = 0, all = 0;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            const double w = weights[i];
            if (w <= 0) continue;
            all += w;
            const double y = static_cast<double>(i);
            const double k = std::round((y - line.origin) / line.period);
            if (std::abs(line.origin + k * line.period - y) > tolerance) continue;
            sw += w, sk += w * k, sy += w * y, skk += w * k * k, sky += w * k * y;
        }
        const double det = sw * skk - sk * sk;
        if (sw <= 0 || std::abs(det) < 1e-9) return line;
        line.period = (sw * sky - sk * sy) / det;
        line.origin = (sy - line.period * sk) / sw;
        line.inlierShare = sw / all;
    }
    // Distinct boundaries seen, against the rows the span holds.
    int seen = 0;
    const double length = static_cast<double>(weights.size());
    const int first = static_cast<int>(std::ceil(-line.origin / line.period));
    const int last = static_cast<int>(std::floor((length - 1 - line.origin) / line.period));
    for (int k = first; k <= last; ++k) {
        const double at = line.origin + k * line.period;
        bool shown = false;
        for (int y = static_cast<int>(std::floor(at - tolerance)); y <= static_cast<int>(std::ceil(at + tolerance));
             ++y)
            if (y >= 1 && y < static_cast<int>(length) && std::abs(y - at) <= tolerance && weights[y] > 0) shown = true;
        seen += shown;
    }
    line.coverage = last >= first ? static_cast<double>(seen) / (last - first + 1) : 0;
    return line;
}

struct AxisResult {
    LineFit line;
    bool found = false;
};

constexpr double MinInlierShare = 0.9;
constexpr double MinCoverage = 0.25;
constexpr int MinRows = 8;

bool Acceptable(const LineFit& line, Span along)
{
    return line.period >= MinSourcePeriod * 0.98 && line.period <= MaxSourcePeriod * 1.02 &&
           line.inlierShare >= MinInlierShare && line.coverage >= MinCoverage &&
           along.Length() / line.period >= MinRows;
}

std::optional<LineFit> FitWeights(const std::vector<double>& weights, Span along, double tolerance)
{
    for (const Fit& fit : ScanPeriods(weights)) {
        const LineFit line = RefineByLeastSquares(weights, fit, tolerance);
        if (Acceptable(line, along)) return line;
    }
    return std::nullopt;
}

// How far an event line may lie from the fitted boundary: an edge is rounded to a whole line, a
// bend spreads over two.
constexpr double EdgeTolerance = 0.75;
constexpr double BendSpread = 1.0;

struct AxisFound {
    AxisGrid grid;
    bool sharp = true;  // nearest-neighbour edges, not bilinear bends
};

// Lines with an edge that lies on no boundary belong to something beside the picture (a window's
// frame and caption); the picture begins after the last of them near each end.
Span TrimOffGrid(const std::vector<double>& weights, Span along, const LineFit& line)
{
    auto offGrid = [&](int i) {
        const double k = std::round((i - line.origin) / line.period);
        return weights[static_cast<std::size_t>(i)] > 0 && std::abs(line.origin + k * line.period - i) > 1.0;
    };
    const int length = along.Length();
    int first = 0, last = length;
    for (int i = 1; i < length / 4; ++i)
        if (offGrid(i)) first = i + 1;
    for (int i = length - 1; i >= length - length / 4 && i > 0; --i)
        if (offGrid(i)) last = i;
    return {along.begin + first, along.begin + last};
}

AxisGrid GridOf(const LineFit& line, Span along, double originShift = 0)
{
    return {line.period, line.origin + originShift + along.begin, along.begin, along.end};
}

struct Axes {
    std::optional<AxisFound> rows;
    std::optional<AxisFound> columns;
};

// Sharp edges first; an axis without them is tried for the bends of a bilinear enlargement. Sharp
// axes also say where something beside the picture ends.
Axes FindAxes(const ImageView& image, Span& rows, Span& columns)
{
    const AxisWeights edges = EdgeWeights(image, rows, columns);
    const std::optional<LineFit> rowLine = FitWeights(edges.rows, rows, EdgeTolerance);
    const std::optional<LineFit> columnLine = FitWeights(edges.columns, columns, EdgeTolerance);
    Axes axes;
    if (rowLine) axes.rows = AxisFound{GridOf(*rowLine, rows), true};
    if (columnLine) axes.columns = AxisFound{GridOf(*columnLine, columns), true};
    if (!rowLine || !columnLine) {
        const AxisWeights bends = BendWeights(image, rows, columns);
        // A bend follows a source pixel's centre by about a line; its row began half a period before.
        auto fromBends = [](const std::vector<double>& weights, Span along) -> std::optional<AxisFound> {
            const std::optional<LineFit> line = FitWeights(weights, along, BendSpread);
            if (!line) return std::nullopt;
            return AxisFound{GridOf(*line, along, -line->period / 2 - 0.5), false};
        };
        if (!rowLine) axes.rows = fromBends(bends.rows, rows);
        if (!columnLine) axes.columns = fromBends(bends.columns, columns);
    }
    if (rowLine) rows = TrimOffGrid(edges.rows, rows, *rowLine);
    if (columnLine) columns = TrimOffGrid(edges.columns, columns, *columnLine);
    return axes;
}

// Moves the origin to the boundary nearest the picture's start, so that row 0 is its first row.
void AnchorAtBegin(AxisGrid& axis)
{
    const double k = std::round((axis.begin - axis.origin) / axis.period);
    axis.origin += k * axis.period;
}

}  // namespace

std::optional<PixelGrid> DetectPixelGrid(const ImageView& image)
{
    if (image.width < 2 || image.height < 2 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
        return std::nullopt;
    const AxisReader rowReader{image, true}, columnReader{image, false};
    Span rows{0, image.height}, columns{0, image.width};
    for (int pass = 0; pass < 2; ++pass) {
        rows = StripBars(rowReader, rows, columns);
        columns = StripBars(columnReader, columns, rows);
    }
    if (rows.Length() < 2 || columns.Length() < 2) return std::nullopt;
    Axes axes = FindAxes(image, rows, columns);
    // Once more over the picture alone when a frame or caption was cut off.
    if (axes.rows && axes.columns &&
        (rows.begin != axes.rows->grid.begin || rows.end != axes.rows->grid.end ||
         columns.begin != axes.columns->grid.begin || columns.end != axes.columns->grid.end)) {
        Span keptRows = rows, keptColumns = columns;
        axes = FindAxes(image, keptRows, keptColumns);
    }
    if (!axes.rows || !axes.columns) return std::nullopt;
    const std::optional<AxisFound>& rowAxis = axes.rows;
    const std::optional<AxisFound>& columnAxis = axes.columns;
    PixelGrid grid{columnAxis->grid, rowAxis->grid};
    AnchorAtBegin(grid.columns);
    AnchorAtBegin(grid.rows);
    return grid;
}

std::optional<PixelGrid> GridFromResolution(int sourceWidth, int sourceHeight, int left, int top, int width, int height)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return std::nullopt;
    const double columnPeriod = static_cast<double>(width) / sourceWidth;
    const double rowPeriod = static_cast<double>(height) / sourceHeight;
    if (columnPeriod < MinSourcePeriod || rowPeriod < MinSourcePeriod) return std::nullopt;
    return PixelGrid{{columnPeriod, static_cast<double>(left), left, left + width},
                     {rowPeriod, static_cast<double>(top), top, top + height}};
}

std::optional<int> ParseSourceSize(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

}  // namespace vornelle
