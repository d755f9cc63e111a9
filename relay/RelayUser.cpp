/*
 * Holds one process-wide RelayUser, default-built until SetRelayUser replaces it.
 */
#include "relay/RelayUser.h"

namespace {

RelayUser user;

} // namespace

const RelayUser& TheRelayUser()
{
    return user;
}

void SetRelayUser(RelayUser who)
{
    user = who;
}
