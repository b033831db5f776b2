# Small XM modules for the end-to-end tests of the music's syncs, written
# byte by byte (perl-base only): 32 channels, one pattern of 64 rows played
# ORDERS times (7.7 s each at speed 6, 125 BPM), one looped square-wave
# instrument and a note on the first row, so the module makes sound.
# Source this file.
#
# write_test_xm KIND ORDERS OUT, KIND one of:
#   no_sync    no sync command at all
#   skip_all   a value-0 sync (E80) on all 32 channels of the first row
write_test_xm() {
    perl -e '
use strict;
my ($kind, $orders, $out) = @ARGV;
my $channels = 32;
my $d = "Extended Module: " . ("\0" x 20) . "\x1a" . ("\0" x 20);
$d .= pack("vVvvvvvvvv", 0x0104, 276, $orders, 0, $channels, 1, 1, 1, 6, 125);
$d .= pack("C256", (0) x 256);
my $data = "";
for my $row (0 .. 63) {
    for my $ch (0 .. $channels - 1) {
        my @fields;
        my $flags = 0x80;
        if ($row == 0 && $ch == 0) { $flags |= 0x03; push @fields, 49, 1; }
        if ($row == 0 && $kind eq "skip_all") { $flags |= 0x18; push @fields, 0x0E, 0x80; }
        $data .= pack("C*", $flags, @fields);
    }
}
$d .= pack("VCvv", 9, 0, 64, length $data) . $data;
my $ins = pack("V", 263) . ("\0" x 22) . "\0" . pack("vV", 1, 40);
$ins .= "\0" x (263 - length $ins);
$ins .= pack("VVVCCCCCC", 64, 0, 64, 40, 0, 1, 128, 0, 0) . ("\0" x 22);
my $prev = 0;
for my $i (0 .. 63) { my $s = $i < 32 ? 60 : -60; $ins .= pack("c", (($s - $prev + 128) % 256) - 128); $prev = $s; }
$d .= $ins;
open(my $fh, ">:raw", $out) or die "$out: $!"; print $fh $d; close $fh;
' "$@"
}
