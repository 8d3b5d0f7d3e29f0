#ifndef AUTOSTART_LOGON_TRIGGER_H_
#define AUTOSTART_LOGON_TRIGGER_H_

#include <taskschd.h>

// MinGW-w64's taskschd.h lacks the logon trigger interface; SDKs that have it
// define the guard below, and then this declaration steps aside.
#ifndef __ILogonTrigger_INTERFACE_DEFINED__
#define __ILogonTrigger_INTERFACE_DEFINED__

MIDL_INTERFACE("72DADE38-FAE4-4B3E-BAF4-5D009AF02B1C")
ILogonTrigger : public ITrigger {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR * delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UserId(BSTR * user) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserId(BSTR user) = 0;
};

#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(ILogonTrigger, 0x72dade38, 0xfae4, 0x4b3e, 0xba, 0xf4, 0x5d,
                0x00, 0x9a, 0xf0, 0x2b, 0x1c)
#endif

#endif  // __ILogonTrigger_INTERFACE_DEFINED__

#endif  // AUTOSTART_LOGON_TRIGGER_H_
