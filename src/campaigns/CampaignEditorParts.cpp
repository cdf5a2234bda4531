/*
 * Keeps the body and options makers as function-local statics, empty until installed.
 */
#include "CampaignEditorParts.h"

namespace CampaignEditorParts {

BodyMaker &bodyMaker()
{
    static BodyMaker maker;
    return maker;
}

OptionsMaker &optionsMaker()
{
    static OptionsMaker maker;
    return maker;
}

} // namespace CampaignEditorParts
