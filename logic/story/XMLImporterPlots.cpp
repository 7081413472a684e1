/*
 * Turns the elements of the story text file into plot lines, through handlers that the constructor
 * ties to element names. current_ carries the line being built from its start tag through its
 * subtitles to its end tag, where ownership passes to the manager. shadowColour_ is copied into
 * each line as it is made, so a plot element has to stand before the lines it is to colour.
 */
#include "logic/story/XMLImporterPlots.h"

#include "engine/xml/XMLAttributes.h"
#include "logic/story/PlotManager.h"
#include "logic/story/Plotline.h"
#include "platform/core/Log.h"

namespace {

// Every two-character sequence backslash, "n" becomes a line break.
std::string withLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bounds test lets a backslash at the very end through as itself, as is one before any
        // other letter. The extra ++i skips the n, so the four characters a, backslash, n, b come
        // out as three.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void toArray(const Vector4& v, float out[4])
{
    // x goes first; for the shadow colour that slot is the alpha, which onPlotline overwrites
    // through index 0.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

} // namespace

XMLImporterPlots::XMLImporterPlots(PlotManager* manager) : manager_(manager ? manager : &PlotManager::getInstance())
{
    // The handlers read attributes only, so the text between tags is not needed.
    setTextWanted(false);
    registerElement("plot", &XMLImporterPlots::onPlot);
    registerElement("plotline", &XMLImporterPlots::onPlotline, &XMLImporterPlots::onPlotlineEnd);
    registerElement("subtitle", &XMLImporterPlots::onSubtitle);
}

XMLImporterPlots::~XMLImporterPlots() = default;

void XMLImporterPlots::onPlot(std::string_view, const XMLAttributes& attributes)
{
    manager_->setPanelSettings(getAttributeFloat(attributes, "textPanelAlphaMax", 0.0f),
                               getAttributeFloat(attributes, "textPanelFadeinTime", 0.0f),
                               getAttributeFloat(attributes, "textPanelFadeoutTime", 0.0f),
                               getAttributeFloat(attributes, "audioCancelFadeOutTime", 0.0f));
    toArray(getAttributeVec4(attributes, "shadowColor", Vector4()), shadowColour_);
}

void XMLImporterPlots::onPlotline(std::string_view, const XMLAttributes& attributes)
{
    auto line = std::make_unique<Plotline>();
    // Lines without an id all get the id ERROR, so they collide and only the first of them is
    // kept.
    line->id = getAttributeString(attributes, "id", "ERROR");
    toArray(getAttributeVec4(attributes, "position", Vector4()), line->position);
    line->plotName = getAttributeString(attributes, "plotName", "ERROR");
    line->format = getAttributeAlignment(attributes, "format");
    line->font = getAttributeString(attributes, "font", "ERROR");
    line->sound = getAttributeString(attributes, "sound", Plotline::kNoSound);
    line->italic = getAttributeBool(attributes, "italic", false);
    line->weight = getAttributeInt(attributes, "weight", 0);
    line->fontSize = getAttributeInt(attributes, "fontSize", 10);
    line->textFadeOutTime = getAttributeFloat(attributes, "textFadeOutTime", 0.0f);
    line->textFadeInTime = getAttributeFloat(attributes, "textFadeInTime", 0.0f);
    // The shadow's alpha is the fades' own.
    std::copy(shadowColour_, shadowColour_ + 4, line->shadowColour);
    line->shadowColour[0] = 0.0f;
    // A plotline opened inside another destroys the outer one unstored. The inner end tag then
    // empties current_, and the outer end tag finds nothing to hand over.
    current_ = std::move(line);
}

void XMLImporterPlots::onPlotlineEnd(std::string_view)
{
    if (!current_)
        return;
    // Copied before the move, because the message below still needs the id once the line has been
    // given away.
    const std::string id = current_->id;
    if (!manager_->addPlotline(std::move(current_)))
        debugLog("XMLImporterPlots -> plot line %s given twice: the first stays", id.c_str());
    // Leaves current_ empty whether or not the line was accepted, so a subtitle after the end tag
    // finds no line to join.
    current_.reset();
}

void XMLImporterPlots::onSubtitle(std::string_view, const XMLAttributes& attributes)
{
    if (!current_)
        return;
    float colour[4];
    toArray(getAttributeVec4(attributes, "color", Vector4()), colour);
    current_->addSubtitle(withLineBreaks(getAttributeString(attributes, "text", "ERROR")),
                          getAttributeFloat(attributes, "begin", 0.0f), getAttributeFloat(attributes, "duration", 0.0f),
                          colour);
}
