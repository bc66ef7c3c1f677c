#pragma once
// The shop's shared counters, columns of the one-row table `sistema`.
// Each number is drawn by raising the counter and reading it back inside
// one short transaction of `banco`: the update locks the row until the
// commit, so no two terminals ever get the same number, and a recording
// that fails after drawing leaves a gap, never a repeat.
//
// Every routine raises DatabaseError when the database fails; nothing is
// committed then. REQUIRES: no transaction open on `banco` (a number is
// never drawn inside a recording: it must not wait for it, nor go back
// with it).

#include <utility>

#include "data/database.h"

namespace balcora::data {

enum class Contador { Cupom, CR, CLI, OS, NFCe };

// The `sistema` column of a counter, e.g. "CUPOM_Numero_sequencial".
const char* colunaContador(Contador c);

// The next sale, receivable, customer, service-order or NFC-e store number;
// 1 when the counter is empty (null).
int proximonumero(Database& banco, Contador c);
// NFC-e number of a new note; with `incrementa` false only reads the
// current value. 0 when empty.
int proximonumero_nfce(Database& banco, bool incrementa);
// The movement number that ties the money records of one operation; −1
// when the counter is empty.
double proximomovimento(Database& banco);
// The movement and the sale number of one recording, drawn in one
// statement (one commit, one wait for the counters' row): the same numbers
// proximomovimento and then proximonumero(Cupom) would give.
std::pair<double, int> movimentoEVenda(Database& banco);
// Lifts each counter above the highest number already used in its table,
// so numbers written by other programs are never drawn again. Only ever
// raises a counter.
void ressincronizacontadores(Database& banco);

}  // namespace balcora::data
