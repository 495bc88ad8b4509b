#include "input_method/fep_mode.h"

#include <array>

#include "input_method/fep_find.h"
#include "input_method/fep_pc98.h"
#include "input_method/fep_state.h"
#include "machine/dos_kernel.h"
#include "machine/dos_msknj.h"

namespace {

// fepon: the mode that switches each kind on, indexed by the kind.
constexpr std::array<std::uint8_t, kFepKinds> kOnModes = {
    0, 1, 1, 1, 2, 2, 1,    1,    1,    1,     //  0- 9
    1, 1, 2, 2, 1, 1, 1,    1,    1,    1,     // 10-19
    1, 2, 1, 1, 1, 1, 0xD1, 2,    0x80, 0x80,  // 20-29
    1, 1, 1, 1, 1, 1, 0x80, 0xC5,              // 30-37
};

REGS& regs() {
    return fep_state().call_registers;
}

SREGS& sregs() {
    return fep_state().call_segments;
}

int intr_al(int vec) {
    int86(vec, &regs(), &regs());
    return regs().h.al;
}

int dointr(int vec, int ah, int al) {
    regs().h.ah = static_cast<std::uint8_t>(ah);
    regs().h.al = static_cast<std::uint8_t>(al);
    return intr_al(vec);
}

int intr_ax(int vec, std::uint16_t ax) {
    regs().x.ax = ax;
    return intr_al(vec);
}

void donec(int cl) {
    regs().h.cl = static_cast<std::uint8_t>(cl);
    regs().x.ax = 0;
    int86(0xDC, &regs(), &regs());
}

int call_fixer(int func, int val) {
    regs().x.ax = static_cast<std::uint16_t>(func);
    regs().h.dl = static_cast<std::uint8_t>(val);
    if (fep_state().call_vector != -1) {
        int86(fep_state().call_vector, &regs(), &regs());
    } else {
        far_call(fep_state().fixer_entry, &regs(), &regs(), &sregs());
    }
    return regs().h.dl;
}

int call_atok7(int func, int val) {
    constexpr std::uint16_t kPacketBytes = 64;
    std::uint16_t kept = dos_stack_pointer();
    dos_set_stack_pointer(static_cast<std::uint16_t>(kept - kPacketBytes));
    FarAddress packet = dos_stack_top();
    for (std::uint16_t k = 0; k < kPacketBytes; k += 2) pokew(packet + k, 0);
    pokew(packet, static_cast<std::uint16_t>(val));
    sregs().es = packet.segment;
    regs().x.bx = packet.offset;
    regs().x.ax = static_cast<std::uint16_t>(func);
    far_call(fep_state().atok7_entry, &regs(), &regs(), &sregs());
    int result = peekw(packet);
    dos_set_stack_pointer(kept);
    return result;
}

int msknj_get_mode() {
    Funcparm call{};
    call.wFunc = kMsknjMode;
    call.wMode = 0;
    dos_store(kMsknjCallRecord, call);
    msknj_kkfunc(kMsknjCallRecord);
    std::uint16_t mode = dos_load<Funcparm>(kMsknjCallRecord).wMode;
    if (mode & kMsknjOff) return 0;
    return mode & kMsknjMode1 ? 1 : 2;
}

int msknj_set_mode(int mode) {
    Funcparm call{};
    call.wFunc = kMsknjMode;
    call.wMode = kMsknjSet;
    call.wMode += mode == 0 ? kMsknjOff : kMsknjOn;
    call.wMode += mode == 1 ? kMsknjMode1 : kMsknjMode2;
    dos_store(kMsknjCallRecord, call);
    msknj_kkfunc(kMsknjCallRecord);
    return 0;
}

// Kinds that show their mode in BIOS memory and switch on a fed key word; an input method
// that never shows the requested mode is given up on after kMaxKeyFeeds feeds.
void feed_until_crtmode(int newmode) {
    for (int feeds = 0; pc98_crtmode() != newmode && feeds < kMaxKeyFeeds; ++feeds)
        pc98_flushkey(kToggleKey);
}

// The WXP kind switches off by keys, on by its own calls.
void switch_wx(int current, int newmode) {
    if (newmode == 0 && current != 0) {
        for (int feeds = 0; intr_ax(0x70, 0x4C00) != 0 && feeds < kMaxKeyFeeds; ++feeds)
            pc98_flushkey(kToggleKey);
    } else if (newmode > 0 && current == 0) {
        dointr(0x70, 0x5C, newmode);
        intr_ax(0x70, 0x5201);
    }
}

bool oak_off(int mode) {
    return mode == 0 || (mode & 0x84) == 4;
}

int oak_mode(int newmode) {
    int current = intr_ax(0xEC, 0x0300);
    if (newmode == -1) return oak_off(current) ? 0 : current;
    if (oak_off(newmode) && !oak_off(current)) {
        dointr(0xEC, 2, (current & 0x50) | 4);
    } else if (!oak_off(newmode) && oak_off(current)) {
        dointr(0xEC, 2, newmode);
    }
    return current;
}

bool ias_on(int mode) {
    return (mode & 0x87) != 0;
}

// The IAEAT7 and IBM AIAS kinds keep their mode in DL of interrupt 16h, functions 1301h and 1300h.
int dl_mode_read() {
    regs().x.ax = 0x1301;
    int86(0x16, &regs(), &regs());
    return regs().h.dl;
}

void dl_mode_write(int mode) {
    regs().x.ax = 0x1300;
    regs().h.dl = static_cast<std::uint8_t>(mode);
    int86(0x16, &regs(), &regs());
}

int ias_mode(int newmode) {
    int current = dl_mode_read();
    if (newmode == -1) return ias_on(current) ? current : 0;
    if (ias_on(newmode) != ias_on(current)) dl_mode_write((newmode & 0x87) | (current & 0x78));
    return current;
}

int read_mode() {
    switch (fep_state().kind) {
        case FepKind::pc98a:
        case FepKind::mttk86:
        case FepKind::dfj:
        case FepKind::pc98b:
        case FepKind::ajip1:
        case FepKind::pc98c:
        case FepKind::omac:
        case FepKind::nec:
            return pc98_crtmode();
        case FepKind::ms_kanji:
        case FepKind::kanji:
            return msknj_get_mode();
        case FepKind::vje:
        case FepKind::egb2:
        case FepKind::egb3:
            return intr_ax(0x70, 0x0000);
        case FepKind::atok6:
        case FepKind::atoki:
        case FepKind::atok6020:
        case FepKind::atok6i:
            return dointr(fep_state().call_vector, 0x66, 0);
        case FepKind::atok7:
        case FepKind::atok7i:
            return call_atok7(3, -1) != 0 ? 1 : 0;
        case FepKind::mttk:
        case FepKind::mttk_at_6f:
            regs().h.ah = 0x15;
            int86x(fep_state().call_vector, &regs(), &regs(), &sregs());
            return peekb(FarAddress{regs().x.bx, sregs().es} + 5);
        case FepKind::ktn:
            return intr_ax(0x48, 0x0200);
        case FepKind::fixer:
            return call_fixer(0x901, 0);
        case FepKind::wxp:
            return intr_ax(0x70, 0x4C00);
        case FepKind::wx2:
        case FepKind::wx_at_6c:
            return dointr(fep_state().call_vector, 0x4C, 0);
        case FepKind::mgr2:
        case FepKind::jj:
            regs().h.ah = 0;
            int86(0x70, &regs(), &regs());
            return regs().h.dl & 1;
        case FepKind::joker:
            regs().h.ah = 0x8F;
            return intr_al(0xF1);
        case FepKind::kaze:
            return pc98_vrammode();
        case FepKind::console_c0:
            return intr_ax(0xC0, 0x0100);
        case FepKind::yugev:
        case FepKind::nihongo:
            return intr_ax(0x16, 0x0800) & 0x80;
        case FepKind::ergosft:
            regs().h.cl = 0x0E;
            return intr_al(0x83);
        case FepKind::iaeat7:
            return dl_mode_read();
        default:
            return 0;
    }
}

void switch_mode(int newmode) {
    switch (fep_state().kind) {
        case FepKind::pc98b:
        case FepKind::ajip1:
            pc98_setkey(kToggleKey);
            break;
        case FepKind::pc98c:
        case FepKind::omac:
            pc98_pushkey(kToggleKey);
            break;
        case FepKind::ms_kanji:
        case FepKind::kanji:
            msknj_set_mode(newmode);
            break;
        case FepKind::vje:
        case FepKind::egb2:
        case FepKind::egb3:
            dointr(0x70, 1, newmode);
            if (fep_state().kind == FepKind::egb2) intr_ax(0x70, 0x1200);
            break;
        case FepKind::atok6:
        case FepKind::atoki:
        case FepKind::atok6020:
        case FepKind::atok6i:
            dointr(fep_state().call_vector, newmode == 0 ? 0x0B : newmode, 0);
            break;
        case FepKind::atok7:
        case FepKind::atok7i:
            call_atok7(newmode != 0 ? 1 : 2, 0);
            break;
        case FepKind::mttk:
        case FepKind::mttk_at_6f:
        case FepKind::wx2:
        case FepKind::wx_at_6c:
            dointr(fep_state().call_vector, 0, newmode);
            break;
        case FepKind::ktn: {
            int checking = getcbrk();
            setcbrk(0);
            dointr(0x48, 3, newmode);
            setcbrk(checking);
            break;
        }
        case FepKind::fixer:
            call_fixer(0x900, newmode);
            break;
        case FepKind::mgr2:
        case FepKind::jj:
            dointr(0x46, 0, newmode);
            break;
        case FepKind::nec:
            donec(newmode != 0 ? 0xEF : 0xF0);
            break;
        case FepKind::joker:
            intr_ax(0xF1, newmode != 0 ? 0x8686 : 0x8585);
            break;
        case FepKind::kaze:
            pc98_flushkey(kToggleKey);
            break;
        case FepKind::console_c0:
            dointr(0xC0, 0, newmode);
            break;
        case FepKind::yugev:
        case FepKind::nihongo:
            dointr(0x16, 7, newmode);
            break;
        case FepKind::ergosft:
            regs().h.cl = 0x0B;
            regs().h.bl = static_cast<std::uint8_t>(newmode);
            int86(0x83, &regs(), &regs());
            break;
        case FepKind::iaeat7:
            dl_mode_write(newmode);
            break;
        default:
            break;
    }
}

}  // namespace

std::uint8_t fep_on_mode(FepKind kind) {
    // A kind beyond the table has no on-mode: it is switched by nothing.
    auto index = static_cast<std::size_t>(kind);
    return index < kOnModes.size() ? kOnModes[index] : 0;
}

int fep_mode(int newmode) {
    if (fep_state().kind == FepKind::oak) return oak_mode(newmode);
    if (fep_state().kind == FepKind::ibm_aias) return ias_mode(newmode);
    int current = read_mode();
    if (newmode == -1) return current;
    switch (fep_state().kind) {
        case FepKind::pc98a:
        case FepKind::mttk86:
        case FepKind::dfj:
            feed_until_crtmode(newmode);  // the loop tests the mode itself
            break;
        case FepKind::wxp:
            switch_wx(current, newmode);
            break;
        default:
            if (newmode != current) switch_mode(newmode);
            break;
    }
    return current;
}

void fep_open() {
    if (fep_state().kind == FepKind::nec) donec(0xE0);
}

void fep_close() {
    if (fep_state().kind == FepKind::nec) donec(0xE1);
}
