#pragma once
// Called first thing in main(), before any thread starts.
//
// With TZ unset, the C library looks at /etc/localtime again on every local-time
// conversion; Qt converts once or more per date value read or built, which made the
// time zone look-up a sizable part of an import. Naming the same default zone
// explicitly gives the same conversions, read once.
void FijaZonaHorariaDelEquipo();
