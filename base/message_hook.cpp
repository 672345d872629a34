// The message hook: a window library's dialog, or standard error before one is installed.
#include "base/message_hook.h"

#include "base/wide_text.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_hookLock;
MessageDlgHook g_hook;
} // namespace

void SetMessageDlgHook(MessageDlgHook hook)
{
    std::lock_guard lock(g_hookLock);
    g_hook = std::move(hook);
}

int ShowEngineMessage(const std::u16string& text, const std::u16string& caption, int type)
{
    MessageDlgHook hook;
    {
        std::lock_guard lock(g_hookLock);
        hook = g_hook;
    }
    if (hook)
        return hook(text, caption, type);
    std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(text).c_str());
    return 1;
}
