import { BookOpen, LifeBuoy } from 'lucide-react';

// Each question key has its answer under the same key with "Answer" appended.
export const TOPICS = [
  { titleKey: 'help.gettingStarted', Icon: BookOpen, questions: ['howToUse', 'whatIsDashboard', 'howToScan'] },
  {
    titleKey: 'help.features',
    Icon: LifeBuoy,
    questions: ['whatIsAnalyzer', 'whatIsMalware', 'whatIsCleaner', 'whatIsBrowser', 'whatIsOptimizer'],
  },
  { titleKey: 'help.safety', Icon: LifeBuoy, questions: ['isSafe', 'canRecover', 'adminRights'] },
];

export const TIPS = ['help.tip1', 'help.tip2', 'help.tip3', 'help.tip4', 'help.tip5'];
