import { useEffect } from "react";

import { startStaleAccountSweep } from "./staleAccountSweep";

/** The desktop shell's stale-account sweep, for as long as the shell is mounted. */
export function useStaleAccountSweep(): void {
  useEffect(() => startStaleAccountSweep(), []);
}
