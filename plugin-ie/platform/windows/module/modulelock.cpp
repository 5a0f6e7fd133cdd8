#include "modulelock.h"

ModuleLock& ModuleLock::getInstance() {
    static ModuleLock instance;
    return instance;
}
