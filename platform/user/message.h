// Messages: sending and posting, the thread's queue, the message loop,
// timers and registered messages.
#pragma once

#include "platform/user/user_types.h"

WINAPI_EXPORT LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT WINAPI SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                                 UINT timeout, PDWORD_PTR result);
WINAPI_EXPORT BOOL WINAPI SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT void WINAPI PostQuitMessage(int exitCode);
WINAPI_EXPORT BOOL WINAPI InSendMessage();

WINAPI_EXPORT BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
WINAPI_EXPORT BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
WINAPI_EXPORT BOOL WINAPI WaitMessage();
WINAPI_EXPORT BOOL WINAPI TranslateMessage(const MSG* message);
WINAPI_EXPORT LRESULT WINAPI DispatchMessageW(const MSG* message);
WINAPI_EXPORT DWORD WINAPI GetMessageTime();

WINAPI_EXPORT UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
WINAPI_EXPORT BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

WINAPI_EXPORT UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
