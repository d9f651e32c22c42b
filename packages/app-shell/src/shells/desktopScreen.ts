export type DesktopScreen = "loading" | "vault-unlock" | "onboarding" | "inbox";

export interface DesktopScreenInputs {
  /** The bootstrap's kind once it settled, else null. */
  result: "ready" | "no-accounts" | "error" | null;
  accountCount: number;
  /** Accounts whose credentials live on this device, usable without the backend. */
  deviceAccountCount: number;
  authStatus: string;
  sessionTokenMissing: boolean;
  vaultUnlocked: boolean;
  hasLockedDeferred: boolean;
  /** Whether the vault's unlock prompt is installed; without it its rule does not apply. */
  vaultUnlockPromptAvailable: boolean;
}

/** Which of the four screens the main window shows; re-evaluated on every change. */
export function chooseDesktopScreen(inputs: DesktopScreenInputs): DesktopScreen {
  const { result, accountCount, authStatus } = inputs;
  // Accounts restored from the previous session show the inbox before start-up settles.
  if (result === null && accountCount === 0) return "loading";
  if (
    inputs.vaultUnlockPromptAvailable &&
    result !== null &&
    result !== "error" &&
    authStatus === "signed-in" &&
    !inputs.vaultUnlocked &&
    (accountCount === 0 || inputs.hasLockedDeferred)
  ) {
    return "vault-unlock";
  }
  if (
    result === "error" ||
    (result !== null && accountCount === 0) ||
    // A lost session strands only accounts the backend holds: one kept on
    // this device goes on working without it.
    (authStatus === "signed-out" && inputs.sessionTokenMissing && inputs.deviceAccountCount === 0)
  ) {
    return "onboarding";
  }
  return "inbox";
}
