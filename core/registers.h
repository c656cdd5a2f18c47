#pragma once
// The timed block read, the delay and the small word helpers that the pages
// share.

#include <QString>

namespace kalvix {

// The timed block read of the current page (NrFinestra): starts one block
// read of ReadStartAddress/ReadCount on the page's line without waiting;
// its completion fills the page's buffer and sets the page's message label to
// "OK" or "ERROR! Wrong Comm.". Does nothing while StartComm is false or when
// NrFinestra names no loaded page.
//
// At most one block read per page is on its way: a tick that comes while the
// previous read (with the page's extra reads, ModelPageApi::blockExtraReads) is still out is held, a
// newer tick replacing an older held one, and goes out as soon as the
// previous read is done. The completion is applied only while the page is
// still loaded, still current (NrFinestra) and StartComm still true: a read
// that ends after Stop, after another page became current or after the page
// was unloaded changes neither the buffer nor the label (Stop clears the
// label itself; the shared buffer may already belong to the next page).
//
// A tick's words (the block and the extra reads) reach the buffer only once
// the line has told that they kept step (ModCom::stepOf): the tick waits,
// without holding the line, until a late reply of its last read can no
// longer come. A tick that did not keep step changes nothing in the
// buffer, reports as a failed read, and status field 1 says "Line out of
// step: values held" until a tick keeps step again.
void LeggiModulo();
// Judges now the current page's ticks whose late window is over (after a
// wait that let it pass, such as Start's listen after its blocks).
void SettlePolledReads();

// Busy wait of `ms` milliseconds on a monotonic clock; lets no window
// message run. 0 or less returns at once.
void Delay(int ms);

// Word helpers (two's-complement arithmetic).
int WordHighByte(int w);    // (w >> 8) & 0xFF
int ByteShiftRight4(int b); // ((b >> 4) & 0x07) | (b & 0x80)
int WordShiftLeft8(int w);  // ((w & 0x7FFF) << 8) | (w & 0x8000)
int WordShiftLeft16(int w); // ((w & 0x7FFF) << 16) | (w & 0x8000)

// The first '.' becomes ','.
QString DotToComma(const QString& text);

} // namespace kalvix
