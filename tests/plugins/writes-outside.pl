#!/usr/bin/perl
# Reads a log of `strace -f -y` and prints each call that creates, writes, removes, renames or changes a
# file or folder outside ROOT (relative paths are taken from CWD; /dev/null is allowed). A mkdir that
# finds the folder already there changes nothing and is not printed.
#   writes-outside.pl ROOT CWD < strace.log
use strict;
use warnings;

my ($root, $cwd) = @ARGV;
my %writesAlways = map { $_ => 1 } qw(creat mkdir mkdirat unlink unlinkat rmdir rename renameat renameat2 link linkat
                                      symlink symlinkat truncate chmod fchmodat chown lchown fchownat utime utimes
                                      utimensat futimesat mknod mknodat);
while (my $line = <STDIN>)
{
    next unless $line =~ /^\d+\s+(\w+)\((.*)$/;
    my ($call, $rest) = ($1, $2);
    my $writes = $writesAlways{$call} || ($call =~ /^open/ && $rest =~ /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE/);
    next unless $writes;
    my ($errno) = $rest =~ /\)\s+=\s+-1\s+(E[A-Z]+)/;
    next if $call =~ /^mkdir/ && defined $errno && $errno eq "EEXIST";
    # Each path argument, with the folder it is relative to (strace -y names a descriptor's folder).
    while ($rest =~ /(?:(?:AT_FDCWD|-?\d+)(?:<([^>]*)>)?,\s*)?"((?:[^"\\]|\\.)*)"/g)
    {
        my ($dir, $path) = ($1, $2);
        my $full = $path =~ m{^/} ? $path : (defined $dir ? "$dir/$path" : "$cwd/$path");
        next if $full eq "/dev/null" || $full eq $root || index ($full, "$root/") == 0;
        print "$call $full", (defined $errno ? " ($errno)" : ""), "\n";
    }
}
