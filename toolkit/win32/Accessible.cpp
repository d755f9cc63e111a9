#include "toolkit/win32/Accessible.h"

#include <oleacc.h>

#include <new>

namespace {

// The system's accessibility functions, from its libraries as the first question comes. Linked by
// name they would be loaded at every start, and with them COM.
struct Library {
    decltype(&CreateStdAccessibleObject) createStd = nullptr;
    decltype(&LresultFromObject) lresultFrom = nullptr;
    decltype(&SysAllocStringLen) allocString = nullptr;
    bool ready = false;
};

const Library& Loaded()
{
    static const Library library = [] {
        Library found;
        // COM carries the object to the tool's process; this is the thread of every window.
        HMODULE ole = LoadLibraryW(L"ole32.dll");
        auto initialize = ole ? reinterpret_cast<decltype(&CoInitializeEx)>(
                                    reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx")))
                              : nullptr;
        HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
        if (!initialize || !oleacc || !oleaut)
            return found;
        const HRESULT com = initialize(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(com) && com != RPC_E_CHANGED_MODE)
            return found;
        found.createStd = reinterpret_cast<decltype(found.createStd)>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "CreateStdAccessibleObject")));
        found.lresultFrom = reinterpret_cast<decltype(found.lresultFrom)>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")));
        found.allocString = reinterpret_cast<decltype(found.allocString)>(
            reinterpret_cast<void*>(GetProcAddress(oleaut, "SysAllocStringLen")));
        found.ready = found.createStd && found.lresultFrom && found.allocString;
        return found;
    }();
    return library;
}

// The interfaces' ids, spelt out, so that no import library of COM's is linked for constants.
constexpr IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr IID kIOleWindow = {0x00000114, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIDispatch = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT Answer(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = Loaded().allocString(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The system's object for a window's client area, with the window's own facts laid over it; all
// else, its children and their places among them, is the system's object's. IDispatch's late
// binding (Invoke) reaches the system's object alone: the tools ask through IAccessible itself.
// No method lets an exception out: COM calls them from the message loop.
class Annotated final : public IAccessible, public IOleWindow, public IEnumVARIANT {
public:
    Annotated(HWND hwnd, IAccessible* inner, AccessibleFactsOf factsOf) : hwnd_(hwnd), inner_(inner), factsOf_(factsOf)
    {
        // The children as the system's object enumerates them: the windows inside, each an object
        // of its own (asked for child by child, the system's object answers only with numbers).
        if (FAILED(inner_->QueryInterface(kIEnumVARIANT, reinterpret_cast<void**>(&children_))))
            children_ = nullptr;
    }

    // IUnknown: one identity for all it offers.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, kIUnknown) || IsEqualIID(iid, kIDispatch) || IsEqualIID(iid, kIAccessible))
            *out = static_cast<IAccessible*>(this);
        else if (IsEqualIID(iid, kIOleWindow))
            *out = static_cast<IOleWindow*>(this);
        else if (IsEqualIID(iid, kIEnumVARIANT) && children_)
            *out = static_cast<IEnumVARIANT*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            if (children_)
                children_->Release();
            inner_->Release();
            delete this;
        }
        return ULONG(left);
    }

    // IOleWindow: the window the object stands for.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override
    {
        if (!out)
            return E_POINTER;
        *out = hwnd_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IEnumVARIANT: the system's object's enumeration of the children.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override
    {
        return children_->Next(count, out, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return children_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return children_->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override { return children_->Clone(out); }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return inner_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override
    {
        return inner_->Invoke(id, iid, locale, flags, params, result, exception, argument);
    }

    // IAccessible: what the facts say of the object itself, the system's object for the rest.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override
    {
        return Text(child, &AccessibleFacts::name, out, [&] { return inner_->get_accName(child, out); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override
    {
        return Text(child, &AccessibleFacts::description, out, [&] { return inner_->get_accDescription(child, out); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override
    {
        if (!out)
            return E_INVALIDARG;
        try {
            if (IsSelf(child)) {
                const AccessibleFacts facts = factsOf_(hwnd_);
                if (facts.role) {
                    out->vt = VT_I4;
                    out->lVal = facts.role;
                    return S_OK;
                }
            }
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return inner_->get_accRole(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override
    {
        const HRESULT answered = inner_->get_accState(child, out);
        try {
            if (SUCCEEDED(answered) && out && out->vt == VT_I4 && IsSelf(child) && factsOf_(hwnd_).invisible)
                out->lVal |= STATE_SYSTEM_INVISIBLE;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return answered;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override { return inner_->get_accParent(out); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override { return inner_->get_accChildCount(out); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        return inner_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override { return inner_->get_accValue(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return inner_->get_accHelp(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override
    {
        return inner_->get_accKeyboardShortcut(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return inner_->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return inner_->get_accSelection(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override
    {
        return inner_->get_accDefaultAction(child, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return inner_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override
    {
        return inner_->accNavigate(direction, start, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override { return inner_->accHitTest(x, y, out); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~Annotated() = default;

    template <typename System>
    HRESULT Text(const VARIANT& child, std::wstring AccessibleFacts::*field, BSTR* out, System system)
    {
        try {
            if (IsSelf(child)) {
                const AccessibleFacts facts = factsOf_(hwnd_);
                if (!(facts.*field).empty())
                    return Answer(facts.*field, out);
            }
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return system();
    }

    LONG references_ = 1;
    HWND hwnd_;
    IAccessible* inner_;
    IEnumVARIANT* children_ = nullptr;
    AccessibleFactsOf factsOf_;
};

} // namespace

bool AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, AccessibleFactsOf factsOf, LRESULT& result)
{
    // The message's object id is a 32-bit value in a wider parameter on 64-bit Windows.
    if (LONG(lParam) != LONG(OBJID_CLIENT))
        return false;
    const Library& library = Loaded();
    if (!library.ready)
        return false;
    IAccessible* system = nullptr;
    if (FAILED(library.createStd(hwnd, OBJID_CLIENT, kIAccessible, reinterpret_cast<void**>(&system))) || !system)
        return false;
    auto* annotated = new (std::nothrow) Annotated(hwnd, system, factsOf);
    if (!annotated) {
        system->Release();
        return false;
    }
    // The answer holds a reference of its own while the tool takes the object.
    result = library.lresultFrom(kIAccessible, wParam, static_cast<IAccessible*>(annotated));
    annotated->Release();
    // A reference to the object is positive; a failure is an error code, negative.
    return result > 0;
}
