#pragma once
// What the terminal asks of its workstation: its name and addresses, the
// network's state, and whether another copy of the program is running.
// Blocking calls with short time-outs; user-interface thread.

#include <QString>

namespace balcora::platform {

QString nometerminal();                   // computer name, at most 15 characters
QString iplocal();                        // first non-loopback IPv4 address, or empty
QString enderecoip(const QString& host);  // first IPv4 address of host, or empty
bool internetconectada();                 // some interface is up with a route out
// A TCP connection to `porta` of `host` opens within 500 ms.
bool servidoralcancavel(const QString& host, int porta = 80);
// More than one running process has the executable name `nome` (compared
// without regard to case); the caller itself counts as one.
bool processoemexecucao(const QString& nome);

}  // namespace balcora::platform
