/*
 * Turns a table of control rows into a live window. BuildForm sets the form's own properties and
 * handlers, then takes the rows in order: it creates each control through a factory chosen by
 * class name, gives it to the form, and applies its style, texts and click handler. Names are the
 * only links between rows, parents and handlers, and one that does not resolve raises an
 * Exception, leaving the form partly built. Once every control exists, the tab order is worked out
 * from the finished tree.
 */
#include "toolkit/FormLayout.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

using Factory = std::function<std::unique_ptr<TControl>(const std::string&, TControl&)>;

template <class T>
Factory FactoryOf()
{
    return [](const std::string& name, TControl& parent) { return std::make_unique<T>(name, parent); };
}

// A class can be named in a layout only if it is listed here, and its constructor must take a name
// and a parent.
const std::map<std::string_view, Factory>& Factories()
{
    static const std::map<std::string_view, Factory> factories{
        {"TGroupBox", FactoryOf<TGroupBox>()},
        {"TShape", FactoryOf<TShape>()},
        {"TLabel", FactoryOf<TLabel>()},
        {"TMemo", FactoryOf<TMemo>()},
        {"TBitBtn", FactoryOf<TBitBtn>()},
    };
    return factories;
}

std::string Quoted(std::string_view text)
{
    return "«" + std::string(text) + "»";
}

// It always throws, so callers go on to use the pointer or iterator they have just checked without
// an else branch.
[[noreturn]] void LayoutError(const std::string& what)
{
    throw Exception("La ventana no se puede construir: " + what +
                    ". Es un error del programa: avise a quien lo mantiene.");
}

// The `std::less<>` maps are searched with a string_view directly. The result refers into the
// event table, and `owner` serves only the error text.
template <class Handler>
const Handler& FindHandler(const std::map<std::string, Handler, std::less<>>& handlers, std::string_view name,
                           std::string_view owner)
{
    const auto found = handlers.find(name);
    if (found == handlers.end())
        LayoutError("el manejador " + Quoted(name) + " de " + Quoted(owner) + " no existe");
    return found->second;
}

void ApplyStyle(TControl& control, const ControlStyle& style)
{
    if (style.font)
        control.SetFont(*style.font);
    if (style.cursor != crDefault)
        control.SetCursor(style.cursor);
    if (auto* shape = dynamic_cast<TShape*>(&control)) {
        shape->SetShape(style.shape);
        shape->Pen().SetWidth(style.penWidth);
        shape->Pen().SetColor(style.penColor);
        shape->Brush().SetColor(style.brushColor);
    }
    if (auto* button = dynamic_cast<TBitBtn*>(&control)) {
        // The kind goes before the glyph because a stock kind brings a glyph of its own, and the
        // style's glyph has to come after it.
        if (style.kind != bkCustom)
            button->SetKind(style.kind);
        if (style.glyph)
            button->SetGlyph(*style.glyph, style.numGlyphs);
        button->SetActsOnPress(style.actsOnPress);
        button->SetDropsWhenLate(style.dropsWhenLate);
        button->SetWhileEnding(std::string(style.doneWhileEnding), std::string(style.stillWorksWhileEnding));
    }
}

// Tab order as on the console's original platform: the controls of one parent by their tab
// numbers, and a container's controls where the container stands in its parent's order.
void AppendTabChain(const TForm& form, const TControl* parent, const std::vector<const ControlSpec*>& rows,
                    std::vector<TControl*>& chain)
{
    std::vector<const ControlSpec*> siblings;
    for (const ControlSpec* row : rows) {
        TControl* control = form.FindComponent(std::string(row->name));
        // A row with a negative tab number is left out together with everything inside it, since
        // its children are reached only through it.
        if (control->Parent() == parent && row->tabOrder >= 0)
            siblings.push_back(row);
    }
    // Stable, so rows with equal tab numbers keep their creation order.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const ControlSpec* a, const ControlSpec* b) { return a->tabOrder < b->tabOrder; });
    for (const ControlSpec* row : siblings) {
        TControl* control = form.FindComponent(std::string(row->name));
        // Only buttons enter the chain; anything else is searched for children. A group box at 0
        // holding buttons A (1) and B (0), beside a button C at 1, gives B, A, C.
        if (dynamic_cast<TBitBtn*>(control))
            chain.push_back(control);
        else
            AppendTabChain(form, control, rows, chain);
    }
}

} // namespace

void BuildForm(TForm& form, const FormSpec& spec, const EventTable& events)
{
    form.SetText(std::string(spec.caption));
    form.SetColor(spec.color);
    form.SetFont(spec.font);
    if (spec.icon)
        form.SetIcon(*spec.icon);
    form.SetBounds(spec.left, spec.top, spec.width, spec.height);
    if (!spec.onCreate.empty())
        form.SetOnCreate(FindHandler(events.notify, spec.onCreate, form.Name()));
    if (!spec.onClose.empty())
        form.SetOnClose(FindHandler(events.close, spec.onClose, form.Name()));
    if (!spec.onSuspend.empty())
        form.SetOnSuspend(FindHandler(events.notify, spec.onSuspend, form.Name()));
    if (!spec.onStopKey.empty())
        form.SetOnStopKey(FindHandler(events.notify, spec.onStopKey, form.Name()), std::string(spec.stopKeyDone));

    std::vector<const ControlSpec*> rows;
    for (const ControlSpec& row : spec.controls) {
        const std::string name(row.name);
        // Checked before creation, because FindComponent returns the first match and a second
        // control of the same name could never be found.
        if (name.empty() || form.FindComponent(name))
            LayoutError("el nombre de control " + Quoted(row.name) + " falta o se repite");
        TControl* parent = &form;
        if (!row.parent.empty()) {
            parent = form.FindComponent(std::string(row.parent));
            // The cast gives null both for an unknown name and for a control that is not a group
            // box. A container's row must therefore come before the rows inside it.
            if (!dynamic_cast<TGroupBox*>(parent))
                LayoutError("el contenedor " + Quoted(row.parent) + " de " + Quoted(row.name) +
                            " no existe o aún no se ha creado");
        }
        const auto factory = Factories().find(row.className);
        if (factory == Factories().end())
            LayoutError("la clase de control " + Quoted(row.className) + " de " + Quoted(row.name) +
                        " no existe");
        TControl& control = form.AddComponent(factory->second(name, *parent));
        control.SetBounds(row.left, row.top, row.width, row.height);
        if (row.style)
            ApplyStyle(control, *row.style);
        if (!row.caption.empty())
            control.SetText(std::string(row.caption));
        if (!row.hint.empty())
            control.SetHint(std::string(row.hint));
        if (!row.accessibleName.empty())
            control.SetAccessibleName(std::string(row.accessibleName));
        if (!row.onClick.empty()) {
            auto* button = dynamic_cast<TBitBtn*>(&control);
            if (!button)
                LayoutError(Quoted(row.name) + " no es un botón y no puede tener manejador de clic");
            button->SetOnClick(FindHandler(events.notify, row.onClick, row.name));
        }
        rows.push_back(&row);
    }

    // This waits until the loop is over, because the chain looks up every row's control by name
    // and uses the result unchecked.
    std::vector<TControl*> chain;
    AppendTabChain(form, &form, rows, chain);
    form.SetTabOrder(chain);
}
