#pragma once
// Reads the story text file into PlotManager: "plot" (the text panel's
// settings and the shadow colour of the lines after it), "plotline" (made
// at its start tag, handed over at its end tag; a taken id is discarded)
// and its "subtitle"s, wherever they stand. A subtitle outside every plot
// line is ignored. A local of the load sequence; main thread.

#include "engine/xml/XMLImporter.h"

#include <memory>

class Plotline;
class PlotManager;

class XMLImporterPlots : public XMLImporter {
public:
    static constexpr const char* kTextsFile = ".\\data\\texts.xml";

    // `manager` null: the game's.
    explicit XMLImporterPlots(PlotManager* manager = nullptr);
    ~XMLImporterPlots() override;

private:
    void onPlot(std::string_view element, const XMLAttributes& attributes);
    void onPlotline(std::string_view element, const XMLAttributes& attributes);
    void onPlotlineEnd(std::string_view element);
    void onSubtitle(std::string_view element, const XMLAttributes& attributes);

    PlotManager* manager_;
    std::unique_ptr<Plotline> current_;
    float shadowColour_[4] = {0, 0, 0, 0}; // alpha, red, green, blue of the last "plot"
};
