import { isHostedByShell } from "@corvanta/desktop-shared/platform/shell";

export interface EnvironmentCheck {
  ok: boolean;
  reason?: string;
}

export function checkWindowsEnvironment(hosted: () => boolean = isHostedByShell): EnvironmentCheck {
  if (hosted()) return { ok: true };
  return {
    ok: false,
    reason:
      "This build of Corvanta must run inside the Corvanta desktop app's WebView2 window; " +
      "it cannot be opened directly in a web browser.",
  };
}
