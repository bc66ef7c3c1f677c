#pragma once
// What the terminal asks of its workstation: its name and addresses, the
// network's state, and whether another copy of the program is running.
// Blocking calls with short time-outs; user-interface thread.

#include <QString>

namespace balcora::platform {

// The computer name without its network domain, at most 15 characters.
QString nometerminal();
// First IPv4 address ("%d.%d.%d.%d") of an interface that is up, not the
// loopback; empty when there is none.
QString iplocal();
// First IPv4 address of `host`; empty when it cannot be resolved within
// 3 seconds.
QString enderecoip(const QString& host);
// Some interface other than the loopback is up and running with an IPv4
// address that is not self-assigned (169.254.x.x). No server is contacted.
bool internetconectada();
// A TCP connection to `porta` of `host` opens within 500 ms.
bool servidoralcancavel(const QString& host, int porta = 80);
// Another copy of the terminal works in the folder `pasta` (they would share
// its local tables). The first call takes an exclusive lock on the file
// "balcora.lock" there and holds it for the rest of the process, so later
// calls of this process answer false; a copy that ends, even killed, lets the
// lock go. Copies in other folders, or of other users, are not concerned.
bool outracopianapasta(const QString& pasta);

}  // namespace balcora::platform
