// A DLL named like the port driver library that is some other library: it exports nothing the
// console looks for.
extern "C" __declspec(dllexport) int __stdcall SomethingElse()
{
    return 0;
}
