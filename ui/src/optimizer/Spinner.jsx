import { Zap } from 'lucide-react';

export function Spinner({ testId }) {
  return (
    <div className="flex justify-center py-8" data-testid={testId}>
      <Zap className="h-10 w-10 animate-[spin_3s_linear_infinite] text-blue-500" />
    </div>
  );
}
