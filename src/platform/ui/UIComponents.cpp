/*
 * Ties each UI widget class to the string it is registered under in ComponentRegistry. Each string
 * is spelled exactly like its class but is separate from it, so renaming a class does not change
 * the registered name.
 */
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/UI.h"

namespace engine {

void RegisterUIComponents() {
    ComponentRegistry::Register<LayoutRect>("LayoutRect");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<ScrollBar>("ScrollBar");
    ComponentRegistry::Register<GridLayout>("GridLayout");
    ComponentRegistry::Register<ScrollView>("ScrollView");
    ComponentRegistry::Register<TouchBlocker>("TouchBlocker");
}

}  // namespace engine
