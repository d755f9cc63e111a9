#pragma once

// How the relay output's messages speak of the program that drives the port: within a sentence
// ("la consola", "la prueba de cableado") and by its name on the terminal. A program other than
// the console says so once, before its first write; the texts are plain strings, so that the
// safety net's last words at exit can use them too.
struct RelayUser {
    const char* called = "la consola";
    const char* name = "control-grua";
};

const RelayUser& TheRelayUser();
void SetRelayUser(RelayUser user);
