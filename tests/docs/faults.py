"""What the checks' table tests share: a check's result against the faults a case expects."""


def assert_faults(test, result, faults):
    """`result` (a finished check) exits with 1 and prints one line per fault, each line holding a
    piece of `faults` in any order, or exits with 0 and prints nothing when `faults` is empty."""
    lines = result.stdout.splitlines()
    test.assertEqual(result.returncode, 1 if faults else 0, result.stdout + result.stderr)
    test.assertEqual(len(lines), len(faults), result.stdout)
    for fault in faults:
        test.assertTrue(any(fault in line for line in lines), f"{fault!r} not in {lines}")
