export type DesktopScreen = "loading" | "vault-unlock" | "onboarding" | "inbox";

export interface DesktopScreenInputs {
  /** The bootstrap's kind once it settled, else null. */
  result: "ready" | "no-accounts" | "error" | null;
  accountCount: number;
  authStatus: string;
  sessionTokenMissing: boolean;
  vaultUnlocked: boolean;
  hasLockedDeferred: boolean;
}

/** Which of the four screens the main window shows; re-evaluated on every change. */
export function chooseDesktopScreen(inputs: DesktopScreenInputs): DesktopScreen {
  const { result, accountCount, authStatus } = inputs;
  // Accounts restored from the previous session show the inbox before start-up settles.
  if (result === null && accountCount === 0) return "loading";
  if (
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
    (authStatus === "signed-out" && inputs.sessionTokenMissing)
  ) {
    return "onboarding";
  }
  return "inbox";
}
