/*
 * Keeps the credits as scrambled text and turns them back into readable text on request.
 * StoredCredits supplies the raw text, and RevealCredits maps it character by character through
 * two alphabets matched by position. Neither keeps any state, so they can be called in any order
 * and repeatedly.
 */
#include "about/Credits.h"

namespace {

// The substitution: kScrambledAlphabet[i] stands for kPlainAlphabet[i].
// about/tools/scramble_credits.py reads both from here.
constexpr char kPlainAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-:!";
constexpr char kScrambledAlphabet[] = ",WkV1RmY2w:yCt-3H87DGNjzqLeOJ6csluvfxPBbK!dha.gIASM5op4rFXQZ9EnU iT0";
// Equal lengths keep every index found in the scrambled alphabet valid in the plain one.
static_assert(sizeof kPlainAlphabet == sizeof kScrambledAlphabet);

// Made with about/tools/scramble_credits.py. A paragraph is one line: the
// about text wraps it at the box's width.
constexpr char kScrambledCredits[] =
    "y1t7-8,nk81V2D7\n"
    "\n"
    "ycbaKhen4UrXU9 nenaBePPnJeBchenIvcAchnBe6cnOMnWhvlu.BKKhU\n"
    "\n"
    "26ce nJK6cneb6n.ca.vblTn.ucnWhvlu.BKKhnAKhxauK!n.ceBU\n"
    "yKlKTnenJeBchenPcba n6heAbn!vScPnOMn!vScPnvbnKghnKAbnAKhxauK!U\n"
    "yvIcnIv6cKTnm7.hceBchUnjvb6KAaneb6n6vePKlaTnH.U\n"
    "3vJ.ghcaTnPvOf!cli.ghOKneb6nPvO!blUnG!6e.cnJucJxaTnPvOJghPU\n"
    "\n"
    "Duebxan.KncIchMKbcnAuKnacb.nganenOglnhc!Kh. nen.hebaPe.vKbn"
    "Khnenxvb6nAKh6 neb6n.Kn.ucnAcOJeBan.ue.nxc!.nIchMna.vPPnAuvPcnAcn"
    ".KKxn.ucvhn!vJ.ghcU\n"
    "\n"
    "qKgnsKgb6n.ucnuv66cbn!elcTnWhvlu.BKKhnaeMan.uebxnMKg0\n"
    "Nvav.ngane.nAAAUOhvlu.BKKhUcSeB!Pc";

}  // namespace

QString StoredCredits() { return QString::fromLatin1(kScrambledCredits); }

QString RevealCredits(const QString &scrambled) {
    const QString from = QString::fromLatin1(kScrambledAlphabet);
    const QString to = QString::fromLatin1(kPlainAlphabet);
    QString plain = scrambled;
    // Each character is looked up once and replaced in place, so a character just written is not
    // substituted a second time.
    for (QChar &c : plain) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0) c = to[at];
    }
    return plain;
}
