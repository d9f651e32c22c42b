// Imports nothing at run time, so the inbox store can reach the reconciler
// without an import cycle through the start-up modules.
import type { ReconcilerHandle as Reconciler } from "./reconciler";

let current: Reconciler | null = null;

export function registerReconciler(reconciler: Reconciler): void {
  current = reconciler;
}

export function getReconciler(): Reconciler {
  if (!current)
    throw new Error("[app-shell] Reconciler not registered — call startReconciler() in bootstrap");
  return current;
}

export function tryGetReconciler(): Reconciler | null {
  return current;
}

export function clearReconciler(): void {
  current = null;
}
