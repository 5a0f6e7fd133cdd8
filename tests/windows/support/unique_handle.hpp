// Owning wrappers for Win32 and CryptoAPI handles: the host's own owner, under the names the
// test programs use.
#pragma once

#include "platform/windows/uniquehandle.h"

namespace tarn::wintest {

using CertStore = UniqueHandle<handletraits::CertStore>;
using CertContext = UniqueHandle<handletraits::CertContext>;
using CryptProv = UniqueHandle<handletraits::CryptProv>;
using CryptKey = UniqueHandle<handletraits::CryptKey>;
using LocalMemory = UniqueHandle<handletraits::LocalMemory>;
using KernelHandle = UniqueHandle<handletraits::Kernel>;

}  // namespace tarn::wintest
